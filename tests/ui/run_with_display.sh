#!/bin/sh
# Runs a UI test program on a virtual display of its own (Mesa renders).
exec xvfb-run -a -s "-screen 0 1400x900x24" "$@"

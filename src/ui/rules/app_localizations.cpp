/*
 * Holds the interface's English texts as key and value pairs and finds them by key, by locale, or
 * with their placeholders filled in. A locale name is cut down to its language code, which selects
 * a catalogue object or none; that object's text() then searches its pairs. filledText() asks for
 * English directly and puts the caller's values in place of the {name} marks. The catalogue and
 * the English object are built on first use and shared by later callers, who read them but cannot
 * change them.
 */
#include "ui/rules/app_localizations.h"

#include "base/text.h"

#include <algorithm>

namespace ferlo {

std::string AppLocalizations::text(const std::string& key) const {
    // Walks the pairs in order and compares whole keys, case included. texts() comes from the
    // language's own class, so this search serves any catalogue. The cost grows with the entry's
    // place in the list.
    for (const auto& [k, v] : texts()) {
        // If a key is listed twice the earlier entry wins and the later one is never reached, so a
        // new text needs a key not yet in the list.
        if (k == key) return v;
    }
    // An unknown key is no error: a mistyped one shows up as a blank label, and a caller cannot
    // tell it from an entry whose text is empty.
    return "";
}

// Callers find texts by these keys, so renaming one here alone leaves them with an empty text. The
// values hold two kinds of marks: {name} is filled by filledText(), while %1 is left as it is by
// the code here and has to be filled by whoever shows the text. Changing the spelling of a mark
// breaks the link to the value meant for it.
const std::vector<std::pair<std::string, std::string>>& AppLocalizationsEn::texts() const {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The language has the first call finish building it before another thread can go on,
    // and as it is const, later reads need no lock.
    static const std::vector<std::pair<std::string, std::string>> catalogue = {
        {"appTitle", "Ferlo-Control"},
        {"versionText", "Ferlo-Control v3.3"},
        {"welcomeText", "Power on your Ferlo devices. Connect. Take control!"},
        {"nearbyDevices", "Nearby devices"},
        {"interfacesFromOsSettings", "Turn ON or OFF these communication interfaces directly from OS settings."},
        {"insertPassword", "Insert password"},
        {"passwordHint",
         "If you forgot the password, you can change it by using the on-board interface (if supported by this "
         "device) or you can use the PUK code for this device."},
        {"back", "Back"},
        {"confirm", "Confirm"},
        {"ok", "Ok"},
        {"itemDeletionTitle", "Item deletion"},
        {"itemsDeletionTitle", "Items deletion"},
        {"actionConfirmationMessage", "Are you sure you want to perform the selected action?"},
        {"newPresetName", "Name of the new preset:"},
        {"addDeviceByAddress", "Add a device by address"},
        {"addDeviceByAddressHint", "host:port, e.g. 192.168.1.20:80"},
        {"addDeviceByAddressButton", "Add"},
        {"deviceAddressAdded", "Looking for the device at this address…"},
        {"noDevicesYet", "No devices found yet"},
        {"noNetworkLink", "This platform has no network link."},
        {"sendPassword", "Send"},
        {"openMenu", "Open menu"},
        {"openDeviceList", "Devices"},
        {"power", "Power"},
        {"favourite", "Favourite"},
        // The preset, colour and tempo controls.
        {"overwriteThisOne", "Overwrite this one"},
        {"createNewOne", "Create new one"},
        {"moreSaturation", "More Saturation"},
        {"lessSaturation", "Less Saturation"},
        {"saturation", "Saturation"},
        {"tempoLock", "Lock"},
        // Value controls.
        {"setDefaultValue", "Set default value"},
        {"previousOption", "Previous"},
        {"nextOption", "Next"},
        {"decreaseValue", "Decrease"},
        {"increaseValue", "Increase"},
        {"runAction", "Run"},
        // Marks inside controls.
        {"metersIn", "IN"},
        {"metersOut", "OUT"},
        {"noValue", "--"},
        {"confirmationMark", "?"},
        {"titleSeparator", ": "},
        // Multi-control links and the program-change map.
        {"removeAllLinks", "Remove all links"},
        {"startLearn", "Start Learn"},
        {"stopLearn", "Stop Learn"},
        {"learn", "LEARN"},
        {"controllers", "Controllers"},
        {"linkTo", "Link to"},
        {"activeLinks", "Active links"},
        {"removeLink", "Remove link"},
        {"linkButton", "Link"},
        {"closeMenu", "Close"},
        {"warning", "Warning"},
        {"duplicateProgramChange", "Same PC number is being used for more than one association"},
        {"programChangePrefix", "PC "},
        {"programChangeRemove", "Remove the program change"},
        {"programChangeRestore", "Set program 0"},
        {"programChangeTitleSeparator", " - "},
        // Newcomers' words: the password prompt, a device that went away.
        {"wrongPassword", "Wrong password"},
        {"sessionRefused", "{name} refused the session; trying again"},
        {"lostConnection", "Lost connection to {name}"},
        {"reconnectingTo", "Reconnecting to {name}\u2026"},
        // The item list screen.
        {"emptySlot", "Empty"},
        {"itemUploadFailed", "Failed to upload the item!"},
        {"itemDownloadFailed", "Failed to download the item!"},
        {"itemDeletionFailed", "Failed to delete the item!"},
        {"itemRenameFailed", "Failed to rename the item!"},
        {"itemsMoveFailed", "Failed to move the items!"},
        {"itemUploadsFailed", "Failed to upload some of the items!"},
        {"itemDownloadsFailed", "Failed to download some of the items!"},
        {"itemDeletionsFailed", "Failed to delete some of the items!"},
        {"itemsExceeded", "You have exceeded the maximum number of loadable items!"},
        // Questions and messages that name the element and the device.
        {"itemReplaceTitle", "Replace the item"},
        {"itemReplaceMessage", "Replace \"{item}\" on {device}?"},
        {"itemDeletionMessageNamed", "Are you sure you want to delete \"{item}\" from {device}?"},
        {"itemsDeletionMessageNamed", "Are you sure you want to delete all items from {device}?"},
        {"renameItemNamed", "Rename \"{item}\" on {device}"},
        {"renameRoom", "Up to {limit} characters"},
        {"renameLength", "{count} of {limit} characters"},
        {"renameStoredAs", "Stored as \"{stored}\""},
        {"renameMadeUnique", "Another item has this name: stored as \"{stored}\""},
        {"renameNothingStored", "The device cannot store these characters: use letters, numbers or common symbols"},
        {"itemSavedIn", "Saved \"{file}\" in \"{folder}\""},
        {"itemsSavedIn", "{count} item(s) saved in \"{folder}\""},
        {"itemsDownloadFolder", "Choose a folder for the items"},
        {"itemUploadIncompleteLater",
         "The upload broke off: slot {slot} of {device} holds an incomplete \"{item}\". It will be removed as soon as "
         "{device} is back."},
        {"itemUploadIncomplete",
         "The upload broke off: slot {slot} of {device} holds an incomplete \"{item}\". Delete it, or upload it "
         "again."},
        {"itemUploadMaybeIncomplete",
         "The upload broke off: \"{item}\" in slot {slot} of {device} may be incomplete, or still the item it was to "
         "replace. Check it, and upload it again if it does not load."},
        {"itemIncompleteRemoved", "Removed the incomplete \"{item}\" from slot {slot} of {device}."},
        {"itemIncompleteNotRemoved",
         "Could not remove the incomplete \"{item}\" from slot {slot} of {device}: delete it in its list."},
        {"itemSlotChanged", "Slot {slot} changed in the meantime: nothing was uploaded."},
        {"itemUploadNote", "\"{item}\" was uploaded, {note}."},
        // The lock password form.
        {"passwordsDiffer", "The two passwords differ"},
        {"passwordRemovalTitle", "Remove the lock"},
        {"passwordRemovalMessage", "With no password, anyone nearby can control {device}. Remove its lock password?"},
        {"passwordSet", "{device} now has the new lock password."},
        {"passwordRemoved", "{device} is no longer locked."},
        {"passwordNotTaken", "{device} did not take the new password: it keeps the one it had."},
        // The firmware update.
        {"firmwareConfirmMessage",
         "Update {device} with \"{file}\" ({size})? Keep the device on and connected until the update is complete."},
        {"firmwareStopped", "Update stopped at {percent}: {device} keeps the firmware it had."},
        {"wavFilesNotParsed", "Wav file(s) not parsed correctly."},
        {"filesNotParsed", "File(s) have not parsed correctly. File format must be "},
        {"openList", "Open list"},
        {"itemAction_download", "Download"},
        {"itemAction_upload", "Upload"},
        {"itemAction_rename", "Rename"},
        {"itemAction_delete", "Delete"},
        {"itemAction_moveUp", "Move up"},
        {"itemAction_moveDown", "Move down"},
        // The device information panel, the firmware card and the password change.
        {"deviceInfo", "Device info"},
        {"infoName", "Name"},
        {"infoAuthor", "Author"},
        {"infoVersion", "Version"},
        {"infoAlias", "Alias"},
        {"wifiConnectivity", "WiFi connectivity"},
        {"wifiSsid", "SSID"},
        {"wifiPassword", "Password"},
        {"security", "Security"},
        {"lockPassword", "Lock password"},
        {"localeSettings", "Locale settings"},
        {"rowLabelEnd", ":"},
        {"runFactoryReset", "Run"},
        {"firmwareUpdate", "Firmware update"},
        {"startFirmwareUpdate", "Update the firmware"},
        {"stopFirmwareUpdate", "Stop the update"},
        {"chooseFirmwareFile", "Choose a firmware file"},
        {"insertNewPassword", "Insert new password"},
        {"repeatPassword", "Repeat password"},
        {"newPasswordHint",
         "After setting the new password you will have to re-enter the new one to be able to control the device."},
        {"nonAsciiPassword",
         "Non \"American Standard\" characters are not allowed. Use only letters, numbers and common symbols."},
        {"setPassword", "Set password"},
        // The roaster panel.
        {"roasterPreheating", "Pre-Heating phase"},
        {"roasterActualTemperature", "Actual temperature"},
        {"roasterLoading", "Loading phase"},
        {"roasterLoadingHint",
         "Once coffee beans are inserted, the machine should begin roasting automatically. If it doesn't, start it "
         "manually"},
        {"roasterCrack", "Crack"},
        {"roasterMaillard", "Maillard"},
        {"roasterRor", "ROR"},
        // The recipe builder.
        {"builderMode", "Builder Mode"},
        {"builderEditing", "Editing"},
        {"builderMasterProbe", "Master Probe"},
        {"builderNoCurve", " -- "},
        {"builderCreateRecipe", "Create recipe"},
        {"builderOpen", "Edit the recipe"},
        {"builderClose", "Close the recipe builder"},
        {"builderKeepEdit", "Keep this change"},
        {"builderDropEdit", "Drop this change"},
        {"builderUndo", "Undo the last change"},
        {"builderShorter", "Shorten every curve by 10 seconds"},
        {"builderLonger", "Lengthen every curve by 10 seconds"},
        {"builderCurve", "Curve"},
        {"builderWidth", "Width of the change"},
        {"builderHeight", "Height of the change"},
        {"builderWritten", "The recipe was written to the roaster."},
        {"builderWriteRefused",
         "The roaster did not take the curve \"%1\", so the recipe was not written completely. Your changes are "
         "kept: try \"Create recipe\" again."},
        {"builderWriteTimedOut",
         "The roaster did not confirm the curve \"%1\" within 5 seconds, so the recipe was not written completely. "
         "Your changes are kept: try \"Create recipe\" again."},
        {"builderEmptyCurve",
         "The curve \"%1\" would have no values left at this length. Make the recipe longer, then create it."},
        // The kept roasts.
        {"roastLog", "Past roasts (%1)"},
        {"roastLogEmpty", "No roast kept yet: each roast is kept from the charge to the end of cooling."},
        {"roastShowReference", "Show behind the chart"},
        {"roastHideReference", "Hide from the chart"},
        {"roastExportCsv", "Save CSV"},
        {"roastExportPng", "Save picture"},
        {"roastExportFolder", "Choose a folder for the roast"},
        {"listEnd", ":"},
    };
    return catalogue;
}

namespace {

// Gives the bare language in lower case: "en_US.UTF-8" becomes "en", "PT-br" becomes "pt" and
// "sr@latin" becomes "sr".
std::string languageOf(const std::string& localeName) {
    std::string language;
    for (const char c : localeName) {
        // Covers the hyphenated form as well as the POSIX one with its territory, charset and
        // modifier. Whatever follows the first separator is dropped. A name that is empty or
        // starts with a separator gives an empty language, which matches no replacement below.
        if (c == '-' || c == '_' || c == '.' || c == '@') break;
        // Language codes are plain ASCII letters, so this is enough, and the comparisons below can
        // then be exact.
        language.push_back(asciiToLower(c));
    }
    // Deprecated ISO 639 codes that platforms still report.
    static const std::pair<const char*, const char*> replaced[] = {
        {"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}, {"tl", "fil"},
    };
    for (const auto& [old, current] : replaced) {
        // Runs after cutting and lowering, so "IW_IL" is first "iw" and then "he". The whole code
        // must be equal: "ina" is not taken for "in". A std::string is compared with the C string
        // here, so the characters count and not the addresses.
        if (language == old) return current;
    }
    // A code outside the table is passed on without a check that such a language exists; the
    // lookup simply finds no catalogue for it.
    return language;
}

}  // namespace

// Gives null for a language without a catalogue, so a caller with a locale from the system must
// test the result and choose its own fallback. The pointer leads to a static object, which callers
// must not delete.
const AppLocalizations* lookupAppLocalizations(const std::string& localeName) {
    static const AppLocalizationsEn english;
    // The region plays no part: "en-GB" and "en_US" lead to the same texts. languageOf() gives a
    // code in lower case with no region and with old codes replaced, so a catalogue's localeName()
    // must have that form too or it would never match.
    if (languageOf(localeName) == english.localeName()) return &english;
    return nullptr;
}

// Not derived from the lookup above, so the two must be kept in step: a new language needs an
// object tested there and an entry here.
std::vector<std::string> supportedAppLocales() { return {"en"}; }

// Fills in English texts whatever the user's locale is. With the value "Kiln 2" for "name", the
// key "lostConnection" gives "Lost connection to Kiln 2". A value whose name is not in the text
// has no effect, and a mark that gets no value stays in the text with its braces. An unknown key
// starts from an empty text and so ends as one.
std::string filledText(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values) {
    // The result is used without a null test, so the lookup must go on finding a catalogue for
    // "en". text() returns a copy, so the replacements below never reach the shared catalogue.
    std::string text = lookupAppLocalizations("en")->text(key);
    for (const auto& [name, value] : values) {
        // The caller gives the name without braces. With them in the search, "item" does not match
        // the plain word in a sentence, nor the start of a longer name such as "{items}".
        const std::string placeholder = "{" + name + "}";
        // Past each value put in: a value that itself holds "{...}" is never
        // read as a placeholder.
        for (auto at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size())) {
            // Replacing changes the length, so the next search starts after the new value and not
            // after the old mark. In "Slot {slot} changed" the mark is found at 5; with the value
            // "12" its six characters become two and the search goes on at 7. With an empty value
            // it goes on at the same place, and still ends, since the text gets shorter each time.
            // A mark that occurs twice, as {device} does in some texts, is filled both times.
            text.replace(at, placeholder.size(), value);
        }
    }
    return text;
}

}  // namespace ferlo

/*
 * Carries out the registry commands on keys that scripts refer to by name. regkey derives a named
 * key from an existing one, and the other commands look the name up through DefinedKey before they
 * act. Setting a value and setting a default share StoreData, which chooses the registry type from
 * the kind of the token. Reported errors return Code(0), while malformed arguments return the
 * syntax error code.
 */
#include "config/RegistryCommands.h"

#include "config/IpAddress.h"
#include "config/RegistryKeyTable.h"
#include "engine/Diagnostics.h"
#include "engine/VariableTable.h"
#include "platform/kernel/CharCase.h"
#include "resources/ResourceIds.h"

#include <optional>
#include <variant>
#include <vector>

namespace config {

using engine::CommandResult;
using engine::TokenPos;
namespace kernel = platform::kernel;
namespace reg = platform::registry;

namespace {

CommandResult SyntaxError() { return CommandResult::Code(resources::IDS_SYNTAX_ERROR); }

// A reported error ends the command; Code(0) keeps the rest of the line from being examined.
CommandResult Reported(int id, engine::FormatArgs args) {
    engine::ScriptError(id, args);
    return CommandResult::Code(0);
}

// The key named by a word token, or none after reporting error 31.
RegistryKey* DefinedKey(const engine::Token& name) {
    RegistryKey* key = RegistryKeys().Find(name.text);
    if (key == nullptr) engine::ScriptError(resources::IDS_UNDEFINED_REGISTRY_KEY, {name.text});
    return key;
}

// Writes the DATA arguments at position into the value; the first token not used, or a code.
CommandResult StoreData(RegistryKey& key, const engine::Token& keyName, const std::string& valueName,
                        TokenPos position) {
    // A string token is stored as REG_SZ and a number as REG_DWORD. In these two forms a failed
    // write is reported and ends the command.
    if (position->IsString() || position->IsNumber()) {
        const WinError error = position->IsString()
                                   ? key.StoreString(valueName, position->text)
                                   : key.StoreNumber(valueName, static_cast<std::uint32_t>(position->number));
        if (error != 0) return Reported(resources::IDS_SET_VALUE_FAILED, {keyName.text, valueName});
        return CommandResult::Next(position + 1);
    }
    if (!position->IsWord()) return SyntaxError();
    // The outcome of the binary forms is not reported.
    if (kernel::EqualsIgnoreCase(position->text, "bytes")) {
        std::vector<BYTE> bytes;
        // Takes all the numbers up to the first other token. The cast keeps the low 8 bits, so 300
        // is stored as 44.
        for (++position; position->IsNumber(); ++position) bytes.push_back(static_cast<BYTE>(position->number));
        if (bytes.empty()) return SyntaxError();
        key.StoreValue(valueName, reg::REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
        return CommandResult::Next(position);
    }
    if (kernel::EqualsIgnoreCase(position->text, "ipaddr")) {
        if (!position[1].IsString()) return SyntaxError();
        const IpAddress address = ParseIpAddress(position[1].text);
        key.StoreValue(valueName, reg::REG_BINARY, address.data(), static_cast<DWORD>(address.size()));
        return CommandResult::Next(position + 2);
    }
    return SyntaxError();
}

}  // namespace

CommandResult RegKeyCommand(TokenPos position) {
    if (!position[0].IsWord()) return SyntaxError();
    const bool hasBase = position[1].IsWord();
    if (hasBase && !position[2].IsString()) return SyntaxError();
    const std::string name = position[0].text;
    // Comes before the lookup of the base, so it has been done even when the command then fails
    // with the invalid base error. With a name alone, this is the whole command.
    RegistryKeys().Remove(name);
    if (!hasBase) return CommandResult::Next(position + 1);
    const RegistryKey* base = RegistryKeys().Find(position[1].text);
    if (base == nullptr) return Reported(resources::IDS_INVALID_BASE_KEY, {position[1].text});
    auto key = std::make_unique<RegistryKey>(*base);
    // The copy keeps the base's root, access and options. The text is appended to the base's path,
    // or replaces that path when it begins with a backslash.
    key->ChangePath(std::nullopt, position[2].text);
    RegistryKeys().Enter(name, std::move(key));
    return CommandResult::Next(position + 3);
}

CommandResult RegCreateKeyCommand(TokenPos position) {
    if (!position->IsWord()) return SyntaxError();
    RegistryKey* key = DefinedKey(*position);
    if (key == nullptr) return CommandResult::Code(0);
    const WinError error = key->Create();
    // The handle is not needed, as the command only makes sure that the key exists. Later commands
    // open the key for themselves.
    key->Close();
    if (error != 0) return Reported(resources::IDS_ERROR_CREATING_KEY, {position->text});
    return CommandResult::Next(position + 1);
}

CommandResult RegDeleteKeyCommand(TokenPos position) {
    if (!position->IsWord()) return SyntaxError();
    RegistryKey* key = DefinedKey(*position);
    if (key == nullptr) return CommandResult::Code(0);
    // Removes the subkeys too. The result is not examined, so a key that is already gone does not
    // stop the script.
    key->DeleteKeyTree(true);
    return CommandResult::Next(position + 1);
}

CommandResult RegDeleteValueCommand(TokenPos position) {
    if (!position->IsWord()) return SyntaxError();
    RegistryKey* key = DefinedKey(*position);
    if (key == nullptr) return CommandResult::Code(0);
    // Checked after the key name, so an undefined key is reported before a missing value name.
    if (!position[1].IsString()) return SyntaxError();
    key->RemoveValue(position[1].text);
    return CommandResult::Next(position + 2);
}

CommandResult RegQueryValueCommand(TokenPos position) {
    if (!position[0].IsWord() || !position[1].IsWord() || !position[2].IsString()) return SyntaxError();
    RegistryKey* key = DefinedKey(position[1]);
    if (key == nullptr) return CommandResult::Code(0);
    const std::string& valueName = position[2].text;
    TokenPos next = position + 3;
    // Holds the answer and also its default: the optional number or string after the value name,
    // or 0 without one. It is replaced only when a value of a supported type is read.
    std::variant<std::int32_t, std::string> result = std::int32_t{0};
    if (next->IsNumber()) {
        result = next->number;
        ++next;
    } else if (next->IsString()) {
        result = next->text;
        ++next;
    }
    DWORD type = 0;
    DWORD size = 0;
    // Passing no data buffer asks for type and size alone, which decide how the value is read
    // next.
    if (key->QueryValue(valueName, &type, nullptr, &size) == 0) {
        // Four binary bytes are read as a number, low byte first: 01 02 00 00 gives 513.
        if (type == reg::REG_BINARY && size == 4) type = reg::REG_DWORD;
        std::string text;
        std::uint32_t number = 0;
        if (type == reg::REG_SZ && key->QueryString(valueName, text) == 0) result = text;
        // The number becomes signed, so FFFFFFFF reaches the script as -1.
        if (type == reg::REG_DWORD && key->QueryNumber(valueName, number) == 0)
            result = static_cast<std::int32_t>(number);
    }
    // The variable becomes text or a number to match the result, whatever kind the default had.
    if (const auto* text = std::get_if<std::string>(&result))
        engine::Variables().SetVar(position[0].text, *text);
    else
        engine::Variables().SetVarNumber(position[0].text, std::get<std::int32_t>(result));
    return CommandResult::Next(next);
}

CommandResult RegSetValueCommand(TokenPos position) {
    if (!position->IsWord()) return SyntaxError();
    RegistryKey* key = DefinedKey(*position);
    if (key == nullptr) return CommandResult::Code(0);
    if (!position[1].IsString()) return SyntaxError();
    // Storing opens the key but does not create it, so the key must exist in the registry and not
    // just have a name.
    return StoreData(*key, position[0], position[1].text, position + 2);
}

CommandResult RegSetDefaultCommand(TokenPos position) {
    if (!position->IsWord()) return SyntaxError();
    RegistryKey* key = DefinedKey(*position);
    if (key == nullptr) return CommandResult::Code(0);
    if (!position[1].IsString()) return SyntaxError();
    DWORD type = 0;
    // A value that exists is left alone whatever its type or data, and Code(0) keeps its DATA
    // arguments from being examined. If the query fails for any reason, the store is attempted.
    if (key->QueryValue(position[1].text, &type, nullptr, nullptr) == 0) return CommandResult::Code(0);
    return StoreData(*key, position[0], position[1].text, position + 2);
}

}  // namespace config

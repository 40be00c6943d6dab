// The registry side of vlrclean: the installed products under HKLM "SOFTWARE\Orvik\VELA",
// the shell's remembered message-box answer and the shared ".amf" file association.
#pragma once

#include <string>

namespace vlrclean {

extern const char kProductsKey[];         // HKLM, one sub-key per installed product
extern const char kProductWord[];         // "Vellora"
extern const char kRememberedAnswerKey[]; // HKCU, the shell's "don't show again" answers

// The text value `name` of the HKLM key; false when the key or value is missing, the value
// is not REG_SZ or holds more than 259 characters.
bool ReadMachineString(const std::string& key, const std::string& name, std::string& value);

// The install folder of the product whose sub-key (and value) is named `product`.
bool ReadInstallFolder(const std::string& product, std::string& folder);

// Deletes the remembered answer named by the GUID, when the key opens and it is there.
void DeleteRememberedAnswer(const std::string& dialogGuid);

// Whether an installed product still uses the bridge: the "Bridge" value of the "vlr_info"
// in its install folder begins with "1". False when the products' key does not open, a
// sub-key cannot be enumerated or an install folder cannot be read; then `inUse` is
// meaningless.
bool FindBridgeUser(bool& inUse);

// HKCR ".amf", then, once it is gone, the ProgID "VLR" with its shell, open, command and
// DefaultIcon keys (nothing of the ProgID when one of VLR, shell or open does not open).
void DeleteFileAssociation();

} // namespace vlrclean

#pragma once
#include <string_view>

namespace Zividuz {

// The fatal-error box ("Vorlune - Fatal Error") of Windows; elsewhere nothing. Nothing in
// the game calls it.
class WindowsMessageBox {
public:
    static void ShowFatalError(std::string_view message) { (void)message; }
};

} // namespace Zividuz

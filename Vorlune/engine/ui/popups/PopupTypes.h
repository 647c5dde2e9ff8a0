/*
 * Enumerations through which a popup is requested and reports back.
 */
#pragma once
#include <cstdint>

namespace Zividuz::Engine::UI::Popups {

enum class PopupType : int32_t { INFORMATION = 0, QUESTION = 1, ERROR = 2 };

enum class ButtonsType : int32_t { YES_NO = 0, OK_CANCEL = 1, APPLY_DISCARD = 2 };

// `NONE` means that no button has been pressed yet; `SetPopup` returns to it for each new message.
enum class ModalPopupResult : int32_t { NONE = 0, OK = 1, CANCEL = 2, YES = 3, NO = 4, APPLY = 5, DISCARD = 6 };

enum class KeyPromptState : int32_t { INIT = 0, WAITING_FOR_INPUT = 1, CAPTURING = 2, INTERRUPTED = 3, FINISHED = 4 };

enum class KeyPopupLabelType : int32_t { MAIN_LABEL = 0, ACTION_LABEL = 1, KEY_LABEL = 2 };

} // namespace Zividuz::Engine::UI::Popups

/*
 * Builds a window and its controls from a dialog template, runs it modeless or in a nested modal
 * loop, and turns keys, mnemonics and commands into focus moves and button presses. DoModal wraps
 * Create and then waits on ended_, which EndDialog sets. Button commands pass through WindowProc,
 * which notes them in presses_ and currentPress_ for the record that Ended makes on WM_DESTROY.
 * Handlers may destroy or even delete the dialog, so Create, DoModal and WindowProc save the
 * handle first and compare FromHandle with this before they touch a member again.
 */
#include "platform/gui/Dialog.h"

#include "platform/gui/Application.h"
#include "platform/gui/Backend.h"
#include "platform/gui/DialogAnswers.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/MessageLoop.h"
#include "platform/gui/UserInput.h"
#include "platform/kernel/CharCase.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform::gui {

const RuntimeClass Dialog::classDialog = {"Dialog", sizeof(Dialog), &Window::classWindow, nullptr};

namespace {

// Posted when a dialog is first shown: answers are applied once the loop has handled
// everything that its creation started.
constexpr std::uint32_t kApplyAnswerMessage = WM_APP + 0x3F00;

// MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c) {
    // The product is taken in 64 bits, so two ints cannot overflow it. The sign picks the
    // direction of the half, which needs a positive c: 7 * 6 / 4 is (42 + 2) / 4 = 11, and -7 * 6
    // / 4 is -11.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

Window* MainWindow() {
    Application* app = Application::Current();
    return app ? app->MainWindow() : nullptr;
}

bool CanTakeFocus(const Window* control) { return control->IsWindowEnabled() && control->IsWindowVisible(); }

bool IsLabelKind(ControlKind kind) {
    return kind == ControlKind::StaticLeft || kind == ControlKind::StaticCenter || kind == ControlKind::StaticRight ||
           kind == ControlKind::GroupBox;
}

// The letter that "&" marks in a control's text, in capitals ("&&" is a plain "&"); 0: none.
char MnemonicOf(const std::string& text) {
    // The bound leaves out a trailing "&", which marks nothing.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return kernel::CharUpper(text.substr(i + 1, 1))[0];
        // Steps over the second "&" of a pair, so that it cannot start a mark of its own: "A&&&B"
        // yields B.
        ++i;
    }
    return 0;
}

}  // namespace

// Accepts null, so a GetDlgItem or GetFocus result can be passed unchecked.
bool IsPushButton(const Window* window) {
    return window && (window->Kind() == ControlKind::PushButton || window->Kind() == ControlKind::DefPushButton);
}

std::string TemplateName(const DialogTemplate& dialogTemplate) {
    if (!dialogTemplate.name.empty()) return std::string(dialogTemplate.name);
    return "#" + std::to_string(dialogTemplate.number);
}

void SendHelpCommand() {
    if (Window* main = MainWindow()) main->SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP_COMMAND, 0), 0);
}

// The gui:: is needed because the member hides the free function of the same name.
std::string Dialog::TemplateName() const { return template_ ? gui::TemplateName(*template_) : std::string(); }

Rect Dialog::MapDialogRect(const Rect& units) const {
    // Place and size convert each on its own, as the dialog manager does.
    const int left = MulDiv(units.left, baseUnits_.cx, 4);
    // With cx 6, x 3 and width 3 give left 5 and right 5 + 5 = 10; converting the right edge 6 by
    // itself would give 9.
    const int top = MulDiv(units.top, baseUnits_.cy, 8);
    return Rect{left, top, left + MulDiv(units.Width(), baseUnits_.cx, 4),
                top + MulDiv(units.Height(), baseUnits_.cy, 8)};
}

bool Dialog::Create(const DialogTemplate& dialogTemplate, Window* parent) {
    if (IsWindow()) return false;
    // Only the address is kept, and TemplateName still reads it when the window is destroyed, so
    // the template must outlive the window.
    template_ = &dialogTemplate;
    Backend& backend = CurrentBackend();
    const bool hasFont = !dialogTemplate.fontName.empty() && dialogTemplate.fontPointSize > 0;
    // Must be set before the first MapDialogRect below, which scales by these units. A template
    // without a usable font is measured with 8 point MS Sans Serif.
    baseUnits_ = backend.DialogBaseUnits(hasFont ? dialogTemplate.fontName : "MS Sans Serif",
                                         hasFont ? dialogTemplate.fontPointSize : 8);
    Window* owner = parent ? parent : MainWindow();
    // A template's place is relative to its owner's client area, as with Win32.
    const Point origin = owner ? owner->ClientToScreen(Point{0, 0}) : Point{0, 0};
    const Rect area = MapDialogRect(Rect{dialogTemplate.x, dialogTemplate.y, dialogTemplate.x + dialogTemplate.width,
                                         dialogTemplate.y + dialogTemplate.height});
    const Rect client{origin.x + area.left, origin.y + area.top, origin.x + area.right, origin.y + area.bottom};
    auto peer =
        backend.CreateDialogPeer(*this, std::string(dialogTemplate.caption), dialogTemplate.style, client, owner);
    if (!peer) return false;
    AttachPeer(std::move(peer), owner, dialogTemplate.style);
    for (const ControlTemplate& control : dialogTemplate.controls) {
        const Rect rect =
            MapDialogRect(Rect{control.x, control.y, control.x + control.width, control.y + control.height});
        CreateControl(control.id, std::string(control.className), std::string(control.text), control.style, rect);
    }
    // Saved before WM_INITDIALOG, since OnInitDialog may call EndDialog, which destroys a modeless
    // dialog on the spot.
    const WindowHandle self = GetSafeHwnd();
    Window* first = FirstTabStop();
    const bool focusFirst = SendMessage(WM_INITDIALOG, first ? first->GetSafeHwnd() : 0) != 0;
    // Compares the pointer only and reads no member, because the object itself may be gone by now.
    if (FromHandle(self) != this) return false;
    if (focusFirst && first) GotoDlgCtrl(first);
    if (dialogTemplate.style & WS_VISIBLE) ShowWindow(SW_SHOW);
    // Showing the window sends messages too, so success is judged once more at the very end.
    return FromHandle(self) == this;
}

int Dialog::DoModal() {
    if (!template_ || IsWindow()) return -1;
    Window* owner = modalParent_ ? modalParent_ : MainWindow();
    // Set before Create, so that an EndDialog from OnInitDialog only stores the result. The window
    // then survives Create, and the loop condition below already holds on entry.
    modal_ = true;
    ended_ = false;
    result_ = 0;
    // DialogBoxParamA disables the owner for the time of the run, unless it was disabled.
    const bool disableOwner = owner && owner->IsWindow() && owner->IsWindowEnabled();
    if (disableOwner) owner->EnableWindow(false);
    if (!Create(*template_, owner)) {
        if (disableOwner && owner->IsWindow()) owner->EnableWindow(true);
        modal_ = false;
        return -1;
    }
    const WindowHandle self = GetSafeHwnd();
    // The handle first: a dialog whose window is gone may have deleted itself.
    MessageLoop::RunModal([&] { return FromHandle(self) != this || ended_; });
    const bool alive = FromHandle(self) == this;
    // Copied to a local because DestroyWindow below may delete the object. Without an EndDialog
    // the result is 0.
    const int result = alive && ended_ ? result_ : 0;
    // The owner is enabled while the dialog still exists, so that activation can go back to it. An
    // owner that was disabled beforehand stays so.
    if (disableOwner && owner->IsWindow()) {
        owner->EnableWindow(true);
        if (owner->IsWindowVisible()) owner->SetActiveWindow();
    }
    if (alive) {
        modal_ = false;
        DestroyWindow();  // may delete this object
    }
    return result;
}

// In a modal run this only leaves a note: the window stays until the loop returns and DoModal
// destroys it. Both fields are written before DestroyWindow because Ended reads them during
// WM_DESTROY.
void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (!modal_) DestroyWindow();  // may delete this object
}

void Dialog::OnOK() { EndDialog(IDOK); }
void Dialog::OnCancel() { EndDialog(IDCANCEL); }

bool Dialog::CanCancel() const {
    // Esc and the close box do nothing while a Cancel button is there but disabled.
    const Window* cancel = GetDlgItem(IDCANCEL);
    // A dialog without a Cancel button can still be cancelled.
    return cancel == nullptr || cancel->IsWindowEnabled();
}

void Dialog::OnClose() {
    if (!CanCancel()) return;
    const Window* cancel = GetDlgItem(IDCANCEL);
    // Goes through WM_COMMAND rather than straight to OnCancel, so that WindowProc counts the
    // close box and Esc as a press of IDCANCEL.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), cancel ? cancel->GetSafeHwnd() : 0);
}

bool Dialog::OnCmdMsg(int id, int notifyCode) {
    // The same codes as in IsPress; keep the two alike, or a command could end the dialog without
    // being noted as a press.
    if (notifyCode != BN_CLICKED && notifyCode != 1) return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

int Dialog::GetDefID() const {
    for (const Window* child : Children()) {
        if (child->Kind() == ControlKind::DefPushButton) return child->GetDlgCtrlID();
    }
    return 0;
}

Window* Dialog::FirstTabStop() const {
    const std::vector<Window*> stops = TabStops();
    return stops.empty() ? nullptr : stops.front();
}

// Built afresh on each call, since handlers may enable, disable, show or hide controls between two
// keys.
std::vector<Window*> Dialog::TabStops() const {
    std::vector<Window*> stops;
    for (Window* child : Children()) {
        if ((child->GetStyle() & WS_TABSTOP) && CanTakeFocus(child)) stops.push_back(child);
    }
    return stops;
}

Window* Dialog::NextInGroup(Window* from, bool previous) const {
    // GetNextDlgGroupItem: the group runs from a control with WS_GROUP to the control before
    // the next one with it, and the search wraps round inside it. Labels never take the focus.
    const std::vector<Window*>& children = Children();
    const auto at = std::find(children.begin(), children.end(), from);
    if (at == children.end()) return nullptr;
    // Stops at once when the control itself has WS_GROUP, as it then starts the group.
    auto first = at;
    while (first != children.begin() && !((*first)->GetStyle() & WS_GROUP)) --first;
    // Starts one past the control, so that its own WS_GROUP does not end the group.
    auto last = at + 1;
    while (last != children.end() && !((*last)->GetStyle() & WS_GROUP)) ++last;
    const std::vector<Window*> group(first, last);
    const std::size_t count = group.size();
    const std::size_t index = static_cast<std::size_t>(at - first);
    // Steps 1 to count - 1 visit every other member once and never the control itself, so a group
    // of one yields null.
    for (std::size_t step = 1; step < count; ++step) {
        // Adding count keeps the unsigned index from going below zero: in a group of 4, previous
        // from index 0 is (0 + 4 - 1) % 4 = 3.
        Window* candidate = group[(previous ? index + count - step : index + step) % count];
        if (CanTakeFocus(candidate) && !IsLabelKind(candidate->Kind())) return candidate;
    }
    return nullptr;
}

void Dialog::GotoDlgCtrl(Window* control) {
    if (!control) return;
    // Stored before the focus moves, so that ControlToFocus already names this control if the
    // dialog is asked during the change.
    focusControl_ = control->GetSafeHwnd();
    gui::SetFocus(control);
    // The focus change can run handlers that destroy the control, hence the check before its text
    // is selected.
    if (control->IsWindow() && control->Kind() == ControlKind::Edit) control->SetSel(0, -1);
}

Window* Dialog::ControlToFocus() const {
    Window* last = FromHandle(focusControl_);
    // The remembered control may have been destroyed, disabled or hidden since, so it is tested
    // anew and the first tab stop takes its place.
    if (last && last->GetParent() == this && last->Kind() != ControlKind::TopLevel && CanTakeFocus(last)) return last;
    return FirstTabStop();
}

void Dialog::ControlFocused(Window& control) {
    // A dialog it owns is no control of it.
    if (control.GetParent() == this && control.Kind() != ControlKind::TopLevel) focusControl_ = control.GetSafeHwnd();
}

void Dialog::OnSetFocus(Window* oldFocus) {
    Window::OnSetFocus(oldFocus);
    if (Window* control = ControlToFocus()) GotoDlgCtrl(control);
}

bool Dialog::HandleMnemonic(char letter, bool alt) {
    Window* focus = gui::GetFocus();
    const bool focusHere = focus && focus->GetParent() == this;
    // An edit takes plain characters as text.
    if (!alt && focusHere && (focus->Kind() == ControlKind::Edit || focus->Kind() == ControlKind::TextBox))
        return false;
    const char wanted = kernel::CharUpper(std::string(1, letter))[0];
    const std::vector<Window*>& children = Children();
    const auto at = focusHere ? std::find(children.begin(), children.end(), focus) : children.end();
    // The search starts after the focused control and wraps, so repeated presses go through
    // controls that share a letter. With focus on index 2 of 5 the order is 3, 4, 0, 1, 2.
    const std::size_t start = at == children.end() ? 0 : static_cast<std::size_t>(at - children.begin()) + 1;
    for (std::size_t step = 0; step < children.size(); ++step) {
        Window* control = children[(start + step) % children.size()];
        if (MnemonicOf(control->GetWindowText()) != wanted || !control->IsWindowVisible()) continue;
        if (IsLabelKind(control->Kind())) {
            // A label names the control after it: the next one that Tab would reach.
            const auto self = std::find(children.begin(), children.end(), control);
            // This search does not wrap. A label with no usable control after it is passed over,
            // and the outer loop tries the next match.
            for (auto next = self + 1; next != children.end(); ++next) {
                if (((*next)->GetStyle() & WS_TABSTOP) && CanTakeFocus(*next)) {
                    GotoDlgCtrl(*next);
                    return true;
                }
            }
            continue;
        }
        // A disabled control leaves its letter to a later one with the same mark.
        if (!control->IsWindowEnabled()) continue;
        if (control->Kind() == ControlKind::CheckBox) GotoDlgCtrl(control);
        // A push button keeps the focus where it was; the click may end the dialog.
        if (IsPushButton(control) || control->Kind() == ControlKind::CheckBox) ClickButton(*control);
        return true;
    }
    return false;
}

bool Dialog::HandleDialogKey(int virtualKey, bool shift) {
    switch (virtualKey) {
    case VK_RETURN: {
        // A focused push button takes Enter itself; otherwise the default button does, or IDOK.
        Window* focus = gui::GetFocus();
        // The parent test keeps a focused button of another window from being pressed here.
        if (IsPushButton(focus) && focus->GetParent() == this) {
            ClickButton(*focus);
            return true;
        }
        const int defId = GetDefID();
        if (Window* button = defId ? GetDlgItem(defId) : nullptr) {
            ClickButton(*button);
        } else if (defId == 0) {
            // Without a default button Enter still means IDOK, sent with no control handle;
            // IsPress accepts that id even when no such button exists.
            SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
        return true;
    }
    case VK_ESCAPE: OnClose(); return true;
    case VK_TAB: {
        const std::vector<Window*> stops = TabStops();
        if (stops.empty()) return true;
        const auto at = std::find(stops.begin(), stops.end(), gui::GetFocus());
        // When the focus is on no tab stop, Tab goes to the first one and Shift+Tab to the last.
        std::size_t next = 0;
        if (at != stops.end()) {
            const std::size_t index = static_cast<std::size_t>(at - stops.begin());
            // With 3 stops, Shift+Tab from index 0 gives (0 + 3 - 1) % 3 = 2, and Tab from index 2
            // gives 0.
            next = shift ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
        } else if (shift) {
            next = stops.size() - 1;
        }
        GotoDlgCtrl(stops[next]);
        return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        Window* focus = gui::GetFocus();
        if (!focus || focus->GetParent() != this) return false;
        if (Window* next = NextInGroup(focus, virtualKey == VK_LEFT || virtualKey == VK_UP)) GotoDlgCtrl(next);
        // The key is used up even when the group has no other control to go to.
        return true;
    }
    case VK_F1: SendHelpCommand(); return true;
    default: return false;
    }
}

bool Dialog::IsPress(int id, int notifyCode) const {
    if (notifyCode != BN_CLICKED && notifyCode != 1) return false;
    // IDOK and IDCANCEL count without a button, as Enter, Esc and the close box send them. Clicks
    // on check boxes do not count.
    return IsPushButton(GetDlgItem(id)) || id == IDOK || id == IDCANCEL;
}

std::intptr_t Dialog::WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog() ? 1 : 0;
    case DM_GETDEFID: {
        const int id = GetDefID();
        return id ? MAKELPARAM(id, DC_HASDEFID) : 0;
    }
    case kApplyAnswerMessage: ReplayDialogAnswer(*this); return 0;
    case WM_SHOWWINDOW:
        // shown_ lets only the first showing through, so hiding and showing again opens no second
        // record.
        if (wParam != 0 && !shown_) {
            shown_ = true;
            Shown();
        }
        break;
    // Runs before the base class handles the message, as Ended still reads the controls' texts and
    // checks.
    case WM_DESTROY: Ended(); break;
    case WM_COMMAND: {
        if (!IsPress(LOWORD(wParam), HIWORD(wParam))) break;
        // Noted before the handler runs, because the handler may destroy the dialog and Ended then
        // needs the press.
        presses_.push_back(LOWORD(wParam));
        const WindowHandle self = GetSafeHwnd();
        // A handler may send another command, so the outer press is kept and put back: 5, then 6
        // inside it, then 5 again.
        const int outer = std::exchange(currentPress_, LOWORD(wParam));
        const std::intptr_t result = Window::WindowProc(message, wParam, lParam);
        if (FromHandle(self) == this) currentPress_ = outer;  // else the press ended it, object and all
        return result;
    }
    default: break;
    }
    return Window::WindowProc(message, wParam, lParam);
}

void Dialog::Shown() {
    // The recorder's number for this showing, given back in Ended; 0 means that there is no record
    // to complete.
    if (AnswerRecorder* recorder = InstalledAnswerRecorder()) recorded_ = recorder->DialogShown(TemplateName());
    if (InstalledAnswerSource() || CurrentBackend().Unattended()) PostMessage(kApplyAnswerMessage);
}

void Dialog::Ended() {
    if (!shown_) return;
    // A modeless dialog destroyed from a press handler still has that press in currentPress_. A
    // modal one is destroyed after its handler has returned, so the EndDialog result counts; 0
    // means neither applied.
    const int button = currentPress_ ? currentPress_ : (ended_ ? result_ : 0);
    if (currentPress_ && !presses_.empty()) presses_.pop_back();
    if (AnswerRecorder* recorder = InstalledAnswerRecorder(); recorder && recorded_) {
        recorder->DialogEnded(recorded_, RecordDialogAnswer(*this, presses_, button));
    }
    // A dialog that goes with its owner at the end of the run was not answered: the record
    // keeps it, the run's output does not.
    if (!GoesWithOwner()) CurrentBackend().DialogEnded(TemplateName(), button);
}

}  // namespace platform::gui

/*
 * Runs a UI thread's Windows messages and its loop's tasks in one loop. Each pass runs one task
 * and one due delayed task, then idle work if neither ran, then waits if nothing ran, and then
 * processes one window message. While the loop is busy in a modal window procedure, wake-up
 * messages and timer messages sent to the pump's hidden window run tasks from WndProc. A layer
 * pump uses the outer pump's queue, delayed time and delegate throughout.
 */
#include "base/message_pump_ui.h"

#include <cstdio>

namespace base {
namespace {

// The module is looked up without adding a reference; registration and unregistration both use the
// module that holds WndProc.
HMODULE ModuleOf(const void* address) {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(address), &module);
  return module;
}

}  // namespace

MessagePumpForUI::MessagePumpForUI(bool with_window) {
  if (!with_window) return;
  wchar_t class_name[64];
  // The pump's address makes the class name differ between pumps, so two pumps never register the
  // same class.
  swprintf(class_name, 64, L"Chrome_MessagePumpWindow_%p", static_cast<void*>(this));
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &MessagePumpForUI::WndProc;
  wc.hInstance = ModuleOf(reinterpret_cast<const void*>(&MessagePumpForUI::WndProc));
  wc.lpszClassName = class_name;
  atom_ = ::RegisterClassExW(&wc);
  if (atom_ == 0) return;
  window_ = ::CreateWindowExW(0, MAKEINTATOM(atom_), nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                              nullptr);
  // WndProc finds its pump through this user data; a message that arrives before it is set finds
  // null and only gets default handling.
  if (window_) ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessagePumpForUI::~MessagePumpForUI() {
  if (window_) {
    ::KillTimer(window_, reinterpret_cast<UINT_PTR>(this));
    ::DestroyWindow(window_);
  }
  if (atom_) ::UnregisterClassW(MAKEINTATOM(atom_), ModuleOf(reinterpret_cast<const void*>(&MessagePumpForUI::WndProc)));
}

LRESULT CALLBACK MessagePumpForUI::WndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* pump = reinterpret_cast<MessagePumpForUI*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (pump) {
    // The timer id is the pump's address, so another timer on this window is not taken for the
    // pump's.
    if (message == kWakeUpMessage)
      pump->HandleWakeUpMessage();
    else if (message == WM_TIMER && wparam == reinterpret_cast<WPARAM>(pump))
      pump->HandleTimer();
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

void MessagePumpForUI::HandleWakeUpMessage() {
  // The flag is cleared before the task runs, so a post made during the task queues a new message.
  // Each message runs only one immediate task.
  have_work_.exchange(0);
  if (delegate_) delegate_->RunNextTask();
}

void MessagePumpForUI::HandleTimer() {
  ::KillTimer(window_, reinterpret_cast<UINT_PTR>(this));
  if (!delegate_) return;
  delegate_->RunDueDelayedTask(&delayed_work_time_);
  // A later pending delayed time rearms the one-shot timer; 0 leaves it off.
  if (delayed_work_time_ != 0) WakeUpAt(delayed_work_time_);
}

void MessagePumpForUI::WakeUp() {
  if (window_ == nullptr) return;  // a layer pump is never posted to
  // A 1 here means a wake-up message is already queued, and it will run this post's task as well.
  if (have_work_.exchange(1) == 1) return;
  if (::PostMessageW(window_, kWakeUpMessage, reinterpret_cast<WPARAM>(this), 0))
    wakeups_posted_.fetch_add(1, std::memory_order_relaxed);
  else
    have_work_.exchange(0);
}

void MessagePumpForUI::WakeUpAt(TimeTicks time) {
  delayed_work_time_ = time;
  if (window_ == nullptr) return;
  int delay = CurrentDelay();
  // Example: a task due in 3 ms still gets a 10 ms timer; the wait in WaitForWork uses the
  // unclamped delay and can return sooner.
  if (delay < kMinTimerDelayMs) delay = kMinTimerDelayMs;
  ::KillTimer(window_, reinterpret_cast<UINT_PTR>(this));
  ::SetTimer(window_, reinterpret_cast<UINT_PTR>(this), static_cast<UINT>(delay), nullptr);
}

bool MessagePumpForUI::ProcessNextWindowMessage() {
  // PeekMessage delivers sent messages without returning them, so a sent message that is waiting
  // counts as work even when the peek finds nothing.
  bool sent_messages_waiting = HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE;
  MSG msg;
  if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return sent_messages_waiting;
  // Inside a layer, this runs on the outer pump, so the outer pump's flag is cleared; re-posting
  // lets the enclosing loop see WM_QUIT too.
  if (msg.message == WM_QUIT) {
    keep_running_ = false;
    ::PostQuitMessage(static_cast<int>(msg.wParam));
    return false;
  }
  FOR_EACH_OBSERVER(MessagePumpObserver, observers_, BeforeDispatch(msg));
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
  FOR_EACH_OBSERVER(MessagePumpObserver, observers_, AfterDispatch(msg));
  return true;
}

void MessagePumpForUI::WaitForWork() {
  int delay = CurrentDelay();
  DWORD timeout = delay < 0 ? INFINITE : static_cast<DWORD>(delay);
  // The time-out is the delayed time, or no limit when there is none; MWMO_INPUTAVAILABLE also
  // returns for input that is already queued but was seen before.
  DWORD result = ::MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (result == WAIT_OBJECT_0) {
    // Mouse input that no peek can see would make every later wait return at
    // once; WaitMessage clears that state.
    DWORD status = HIWORD(::GetQueueStatus(QS_MOUSE));
    MSG msg;
    if ((status & (QS_MOUSEMOVE | QS_MOUSEBUTTON)) &&
        !::PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, 0x20D, PM_NOREMOVE))
      ::WaitMessage();
  }
}

void MessagePumpForUI::Run(Delegate* delegate) {
  delegate_ = delegate;
  // Inside a layer, messages, the delayed time, the waits and the delegate all come from the outer
  // pump.
  MessagePumpForUI* p = outer_ ? outer_ : this;
  Delegate* d = p->delegate_;
  bool more = p->ProcessNextWindowMessage();
  // This pump's own flag ends the loop, so a layer keeps running after WM_QUIT has cleared the
  // outer pump's flag.
  while (keep_running_) {
    if (d) more |= d->RunNextTask();
    if (!keep_running_) break;
    // The due time goes to the pump whose wait uses it: inside a layer that
    // is the outer pump, or the wait would keep seeing a time already past
    // (and spin) until the outer pump's timer came round.
    if (d) more |= d->RunDueDelayedTask(&p->delayed_work_time_);
    if (!keep_running_) break;
    if (!more) {
      // Without a delegate there is no idle work, so the pump only waits for messages.
      bool idle = d && d->RunIdleTask();
      if (!keep_running_) break;
      if (!idle) p->WaitForWork();
    }
    more = p->ProcessNextWindowMessage();
  }
  // Resetting the flag lets the pump run again after Quit.
  keep_running_ = true;
}

}  // namespace base

// MessagePumpForUI: runs the thread's Windows messages and the loop's tasks.
//
// Wake-ups are a WM_USER+1 (0x401) message to a message-only window owned by
// the pump; the have-work flag keeps at most one in the queue however many
// tasks are posted. Delayed tasks wake the pump through a window timer of at
// least 10 ms (and the wait's time-out).
//
// Nested layers: a pump made without a window and given an outer pump
// (SetOuterPump) processes the outer pump's queue and runs the outer pump's
// delegate, so the UI thread's tasks keep running inside a modal dialog. It
// ends only through its own Quit. A WM_QUIT taken while it runs clears the
// outer pump's keep-running and is re-posted, so the main loop ends once the
// layer has returned.
//
// Threading: created, run and quit on one thread (the UI thread); WakeUp from
// any thread.
#ifndef VYN_BASE_MESSAGE_PUMP_UI_H_
#define VYN_BASE_MESSAGE_PUMP_UI_H_

#include "base/message_pump_win.h"

namespace base {

class MessagePumpForUI : public MessagePumpWin {
 public:
  static constexpr UINT kWakeUpMessage = WM_USER + 1;
  static constexpr int kMinTimerDelayMs = 10;

  // |with_window| false makes a layer pump (no window of its own).
  explicit MessagePumpForUI(bool with_window = true);
  ~MessagePumpForUI() override;
  MessagePumpForUI(const MessagePumpForUI&) = delete;
  MessagePumpForUI& operator=(const MessagePumpForUI&) = delete;

  void Run(Delegate* delegate) override;
  void WakeUp() override;
  void WakeUpAt(TimeTicks time) override;

  void SetOuterPump(MessagePumpForUI* outer) { outer_ = outer; }
  HWND window() const { return window_; }

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void HandleWakeUpMessage();
  void HandleTimer();
  // Processes one window message of this pump's queue; false when there was
  // none (and no sent message was waiting) or it was WM_QUIT.
  bool ProcessNextWindowMessage();
  void WaitForWork();

  ATOM atom_ = 0;
  HWND window_ = nullptr;
  Delegate* delegate_ = nullptr;
  MessagePumpForUI* outer_ = nullptr;
};

}  // namespace base

#endif  // VYN_BASE_MESSAGE_PUMP_UI_H_

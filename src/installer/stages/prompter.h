// The stages' way to ask the user: a stage that needs an answer (confirm the
// deletion of old data, restart now, a refused install folder) asks this
// interface instead of opening a dialog itself. The session gives it the
// prompt dialog; tests and vyntool answer it themselves.
//
// Also the prompt texts: a stage names a text by its prompt key ("DiskSpace",
// "Installed", ...) and gets the localised text from here.
#ifndef VYN_INSTALLER_STAGES_PROMPTER_H_
#define VYN_INSTALLER_STAGES_PROMPTER_H_

#include <string>
#include <string_view>
#include <vector>

namespace stages {

// Modes of the prompt dialog.
enum class PromptMode { kMessage = 2, kConfirm = 3, kRestart = 4 };

class Prompter {
 public:
  virtual ~Prompter() = default;
  // Shows |text| in |mode| and waits for the answer: true when the user
  // confirmed (a message is always "confirmed"). Called on the file thread;
  // the session's implementation runs the dialog on the UI thread.
  virtual bool Ask(PromptMode mode, const std::wstring& text) = 0;
  // The localised text of |key|.
  virtual std::wstring Text(std::string_view key) = 0;
};

// Answers every question with a fixed answer and keeps what was asked (tests,
// vyntool, silent mode). Until the localised texts are wired in, a text is its
// key.
class AnsweringPrompter : public Prompter {
 public:
  explicit AnsweringPrompter(bool answer = true) : answer_(answer) {}
  bool Ask(PromptMode mode, const std::wstring& text) override {
    asked_.push_back({mode, text});
    return answer_;
  }
  std::wstring Text(std::string_view key) override { return std::wstring(key.begin(), key.end()); }

  struct Question {
    PromptMode mode;
    std::wstring text;
  };
  const std::vector<Question>& asked() const { return asked_; }
  void set_answer(bool answer) { answer_ = answer; }

 private:
  bool answer_;
  std::vector<Question> asked_;
};

}  // namespace stages

#endif  // VYN_INSTALLER_STAGES_PROMPTER_H_

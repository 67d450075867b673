// Nested loop layers of the UI thread (modal dialogs).
#include <vector>

#include "base/message_loop.h"
#include "base/message_pump_ui.h"

namespace base {
namespace {

// Only the UI thread touches the layer stack.
std::vector<MessageLoop::LayerLoop*>& Layers() {
  static std::vector<MessageLoop::LayerLoop*> layers;
  return layers;
}

}  // namespace

MessageLoop::LayerLoop::LayerLoop() : pump_(std::make_unique<MessagePumpForUI>(false)) {}
MessageLoop::LayerLoop::~LayerLoop() = default;

bool MessageLoop::LayerLoop::RunDueDelayedTask(TimeTicks*) { return false; }

void MessageLoop::LayerLoop::Run() { pump_->Run(this); }

void MessageLoop::PushLayer(LayerLoop* layer) { Layers().push_back(layer); }

void MessageLoop::PopLayer() {
  if (!Layers().empty()) Layers().pop_back();
}

MessageLoop::LayerLoop* MessageLoop::TopLayer() { return Layers().empty() ? nullptr : Layers().back(); }

int MessageLoop::LayerCount() { return static_cast<int>(Layers().size()); }

}  // namespace base

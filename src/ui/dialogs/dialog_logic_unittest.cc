// The dialogs' rules without windows: what each prompt mode shows, the
// agreement text's scrolling, and the addresses the buttons open.
#include "ui/dialogs/dialog_logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ui {
namespace {

// Every chooseable id is checked against each mode, so an id added to kPromptModeElements but to
// no mode's case fails here as hidden.
TEST(DialogLogicTest, PromptModesShowTheirMessageAndButtons) {
  struct Case {
    int mode;
    std::vector<std::wstring> shown;  // of kPromptModeElements
  } cases[] = {
      {0, {L"id_btn_close", L"id_static_tip1", L"id_btn_ok", L"id_btn_cancal"}},
      {2, {L"id_static_tip2", L"id_btn_faq", L"id_btn_quit"}},  // no close button
      {3, {L"id_btn_close", L"id_static_tip2", L"id_btn_backup", L"id_btn_goon"}},
      {4, {L"id_btn_close", L"id_static_tip2", L"id_btn_reboot"}},
      {5, {L"id_btn_close", L"id_static_tip2", L"id_btn_single"}},
  };
  for (const Case& c : cases) {
    for (const wchar_t* id : kPromptModeElements) {
      const bool expected = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
      // PrintToString makes the wide id readable in the failure message.
      EXPECT_EQ(PromptModeShows(c.mode, id), expected) << c.mode << " " << testing::PrintToString(std::wstring(id));
    }
    // The frame's own elements stay in every mode.
    for (const wchar_t* id : {L"id_static_logo", L"id_static_remind", L"id_panel_quit"})
      EXPECT_TRUE(PromptModeShows(c.mode, id)) << c.mode;
  }
  // Any other mode hides nothing.
  for (int mode : {1, 6, -1, 100})
    for (const wchar_t* id : kPromptModeElements) EXPECT_TRUE(PromptModeShows(mode, id)) << mode;
}

// The lookup compares text, not pointers, since equal literals need not share an address; it
// returns null for an id the table lacks.
TEST(DialogLogicTest, ButtonTablesGiveTheResultWords) {
  auto find = [](const auto& table, const wchar_t* id) -> const ButtonRule* {
    for (const ButtonRule& r : table)
      if (std::wstring(r.id) == id) return &r;
    return nullptr;
  };
  for (const wchar_t* id : {L"id_btn_ok", L"id_btn_quit", L"id_btn_goon", L"id_btn_reboot", L"id_btn_single"}) {
    ASSERT_NE(find(kPromptButtons, id), nullptr);
    EXPECT_EQ(find(kPromptButtons, id)->action, ButtonAction::kClose);
    EXPECT_EQ(find(kPromptButtons, id)->result, 1);
  }
  for (const wchar_t* id : {L"id_btn_close", L"id_btn_cancal", L"id_btn_later"})
    EXPECT_EQ(find(kPromptButtons, id)->result, 0);
  EXPECT_EQ(find(kPromptButtons, L"id_btn_faq")->action, ButtonAction::kOpenTutorial);
  EXPECT_EQ(find(kPromptButtons, L"id_btn_backup")->action, ButtonAction::kStartBackup);
  EXPECT_EQ(find(kQuitButtons, L"id_btn_close")->result, 0);
  EXPECT_EQ(find(kQuitButtons, L"id_btn_ok")->result, 1);
  EXPECT_EQ(find(kQuitButtons, L"id_btn_cancal")->result, 2);
  EXPECT_EQ(find(kQuitButtons, L"id_btn_faq")->action, ButtonAction::kOpenHelpPage);
  // The text beside the question mark has no rule, so clicking it triggers nothing.
  EXPECT_EQ(find(kQuitButtons, L"id_static_tip_base"), nullptr);
}

// The default constructor takes the 240-pixel limit.
TEST(DialogLogicTest, AgreementScrollStopsPastTheLimitAndTheWheelClamps) {
  AgreementScroll scroll;
  EXPECT_EQ(scroll.limit(), 240);
  int ticks = 0;
  while (scroll.Tick()) ++ticks;
  // 240 ticks move the text; the 241st only stops the timer.
  EXPECT_EQ(ticks, 240);
  // After the stopping tick the position is 241; min(240, 248) brings it back to 240.
  scroll.Wheel(-120);
  EXPECT_EQ(scroll.position(), 240);

  AgreementScroll up;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(up.Tick());
  // Three ticks leave 3; the up notch clamps 3 - 7 to 0.
  up.Wheel(120);
  EXPECT_EQ(up.position(), 0);  // not -4
  up.Wheel(0);
  EXPECT_EQ(up.position(), 0);
  up.Wheel(-120);
  // Two down notches from 0 give 7 then 14, whatever their magnitude.
  up.Wheel(-1);  // any negative delta is one notch
  EXPECT_EQ(up.position(), 14);

  AgreementScroll international(true);
  EXPECT_EQ(international.limit(), 6800);
  // 1000 notches would reach 7000, so ending at 6800 shows the international limit clamps.
  for (int i = 0; i < 1000; ++i) international.Wheel(-120);
  EXPECT_EQ(international.position(), 6800);
}

TEST(DialogLogicTest, Addresses) {
  EXPECT_EQ(HelpPageAddress(L"https://support.example", L"vyn_cn"), L"https://support.example/zh-CN/often");
  EXPECT_EQ(HelpPageAddress(L"https://support.example/", L"vyn_tw"), L"https://support.example/zh-TW/often");
  EXPECT_EQ(HelpPageAddress(L"https://support.example", L"vyn_en"), L"https://support.example/en/often");
  // A code the site has no pages for reads the English ones.
  EXPECT_EQ(HelpPageAddress(L"https://support.example", L"vyn_xx"), L"https://support.example/en/often");
  // An empty code is not in the table, so it gets the English segment.
  EXPECT_EQ(HelpPageAddress(L"https://support.example", L""), L"https://support.example/en/often");

  EXPECT_EQ(MultiInstanceManagerPath(L"D:\\Program Files\\Vyn", L"VynMultiDeck.exe"),
            L"D:\\Program Files\\Vyn\\bin\\VynMultiDeck.exe");
  // The folder's own trailing backslash is kept and not doubled.
  EXPECT_EQ(MultiInstanceManagerPath(L"D:\\Vyn\\", L"m.exe"), L"D:\\Vyn\\bin\\m.exe");

  // An empty problem address falls back to the FAQ text unchanged.
  EXPECT_EQ(TutorialAddress(L"", L"https://faq/en/tsxn/"), L"https://faq/en/tsxn/");
  EXPECT_EQ(TutorialAddress(L"https://faq/en/often/cimi", L"https://faq/en/tsxn/"),
            L"https://faq/en/often/cimi");
}

}  // namespace
}  // namespace ui

/*
 * Tests NamesProgram against a table of value names, then exercises the walk on the real HKCU
 * Layers key. Product values are deleted, values of other programs survive, the DPI marks appear
 * afterwards, and a removal after the key is gone leaves the key absent.
 */
#include "installer/compat_layers.h"

#include <gtest/gtest.h>

#include "installer/registry_view.h"
#include "installer/testdata/installer_test_support.h"
#include "util/scoped_handle.h"

namespace installer {
namespace {

using testing::RegText;

TEST(CompatLayersTest, NamesProgramOnlyAfterTheFirstCharacter) {
  struct Case {
    const wchar_t* value_name;
    const wchar_t* file;
    bool names;
  } cases[] = {
      {L"C:\\Program Files\\Vyn\\bin\\Vyn.exe", L"Vyn.exe", true},
      {L"D:\\old\\Vyn.exe", L"Vyn.exe", true},
      {L"C:\\Other\\vyn.exe", L"Vyn.exe", false},  // case-sensitive
      {L"Vyn.exe", L"Vyn.exe", false},             // a match at the very start does not count
      {L"C:\\Games\\Other.exe", L"Vyn.exe", false},
      {L"C:\\x\\Vyn.exe", L"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NamesProgram(c.value_name, c.file), c.names) << c.value_name;
}

// Several adjacent product values make each deletion shift the later ones down; a walk that
// advanced after deleting would skip some of them.
TEST(CompatLayersTest, RemovesEveryProductValueAndKeepsOthersBeforeMarkingDpiAware) {
  const wchar_t* product[] = {
      L"C:\\A\\bin\\Vyn.exe", L"C:\\B\\bin\\Vyn.exe", L"D:\\Old Vyn\\bin\\Vyn.exe",
      L"C:\\A\\bin\\MultiDeckManager.exe", L"E:\\MultiDeckManager.exe"};
  // "vyn.exe" survives only because the match is case-sensitive, and "MultiDeck.exe" survives
  // because it does not contain "MultiDeckManager.exe".
  const wchar_t* others[] = {L"C:\\Games\\Other.exe", L"C:\\Tools\\vyn.exe",
                             L"C:\\Tools\\MultiDeck.exe"};
  for (const wchar_t* name : product)
    ASSERT_TRUE(WriteRegistryText(HKEY_CURRENT_USER, kLayersKey, name, L"~ WIN7RTM"));
  for (const wchar_t* name : others)
    ASSERT_TRUE(WriteRegistryText(HKEY_CURRENT_USER, kLayersKey, name, L"~ RUNASADMIN"));

  RemoveCompatibilityEntries(L"Vyn.exe", L"MultiDeckManager.exe");
  for (const wchar_t* name : product)
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, kLayersKey, name), std::nullopt);
  for (const wchar_t* name : others)
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, kLayersKey, name), L"~ RUNASADMIN");

  // This runs after the removal, because the removal would also delete these paths, since they
  // contain the product file names.
  SetDpiAwareness(L"C:\\A\\bin\\Vyn.exe", L"C:\\A\\bin\\MultiDeckManager.exe");
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kLayersKey, L"C:\\A\\bin\\Vyn.exe"), L"~ HIGHDPIAWARE");
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kLayersKey, L"C:\\A\\bin\\MultiDeckManager.exe"),
            L"~ HIGHDPIAWARE");

  // Deleting the tree both cleans up and sets up the last check: RegOpenKeyExW then fails and the
  // removal returns without creating the key again.
  testing::DeleteKeyTree(HKEY_CURRENT_USER, kLayersKey);
  RemoveCompatibilityEntries(L"Vyn.exe", L"MultiDeckManager.exe");  // a missing key is fine
  EXPECT_FALSE(testing::KeyExists(HKEY_CURRENT_USER, kLayersKey));
}

}  // namespace
}  // namespace installer

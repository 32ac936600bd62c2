// ifdef / ifndef / else / endif / undef and define ?=: which text is compiled, which `else`
// belongs to a block, and the errors of unbalanced forms.
#include <gtest/gtest.h>

#include "program.h"
#include "test_util.h"

namespace vask::tools {
namespace {

// The window title the script ends with, or its error.
std::string TitleOf(const std::string& text, const std::vector<std::string>& commandLine = {}) {
  ParseSettings s;
  for (const auto& name : commandLine) {
    Token t;
    t.kind = TokenKind::String;
    t.text = "cmd";
    s.defines[name] = t;
  }
  try {
    Program p = ParseProgramText("t.vsk", text, s);
    return p.header.blocks[0].windowTitle;
  } catch (const CompileError& e) {
    return e.formatted();
  }
}

TEST(Preprocessor, BranchesAndDefaults) {
  struct Case { std::string text; std::vector<std::string> defined; std::string title; } cases[] = {
      {"ifdef D\ntitle \"yes\"\nelse\ntitle \"no\"\nendif", {}, "no"},
      {"ifdef D\ntitle \"yes\"\nelse\ntitle \"no\"\nendif", {"D"}, "yes"},
      {"ifndef D\ntitle \"yes\"\nendif", {"D"}, "Setup"},
      {"define D 1\nundef D\nifdef D\ntitle \"still\"\nendif", {}, "Setup"},
      // A skipped branch may use defines that do not exist.
      {"ifdef D\ntitle \"${NOWHERE}\"\nendif", {}, "Setup"},
      // Nested, in both branches.
      {"ifdef A\nifdef B\ntitle \"ab\"\nelse\ntitle \"a\"\nendif\nelse\nifdef B\ntitle \"b\"\nendif\nendif", {"B"}, "b"},
      {"ifdef A\nifdef B\ntitle \"ab\"\nelse\ntitle \"a\"\nendif\nendif", {"A"}, "a"},
      // An else inside a block is the block's, also in a skipped branch.
      {"ifdef D\nif X == \"1\"\nelse\nend\ntitle \"d\"\nelse\ntitle \"nd\"\nendif", {}, "nd"},
      {"ifdef D\nif X == \"1\"\nelse\nend\ntitle \"d\"\nelse\ntitle \"nd\"\nendif", {"D"}, "d"},
      {"if X == \"1\"\nifdef D\ntitle \"d\"\nelse\ntitle \"nd\"\nendif\nend", {}, "nd"},
      // ?= gives a default: the command line and earlier defines win over it.
      {"define V ?= \"default\"\ntitle \"${V}\"", {}, "default"},
      {"define V ?= \"default\"\ntitle \"${V}\"", {"V"}, "cmd"},
      {"define V \"first\"\ndefine V ?= \"default\"\ntitle \"${V}\"", {}, "first"},
      {"define V \"script\"\ntitle \"${V}\"", {"V"}, "cmd"},
      // Errors.
      {"ifdef D\ntitle \"x\"", {}, "t.vsk:1:1: 'ifdef' is not closed (missing 'endif')"},
      {"endif", {}, "t.vsk:1:1: 'endif' without 'ifdef' or 'ifndef'"},
      {"ifdef D\nelse\nelse\nendif", {}, "t.vsk:3:1: second 'else' of the ifdef at t.vsk:1:1"},
      {"ifdef D\nendif\nendif", {}, "t.vsk:3:1: 'endif' without 'ifdef' or 'ifndef'"},
      {"ifndef D\nif X == \"1\"\nendif\nend", {},
       "t.vsk:3:1: 'endif' inside the block opened at t.vsk:2:1: close the block with 'end' first"},
      {"ifdef\nendif", {}, "t.vsk:1:7: expected a define name"},
  };
  for (const auto& c : cases) EXPECT_EQ(TitleOf(c.text, c.defined), c.title) << c.text;
}

}  // namespace
}  // namespace vask::tools

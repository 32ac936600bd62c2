// The dialog language: `dialogs NAME ... end` blocks of pages and controls that vaskc compiles
// into dialog sets (format/dialog_set.h), and the printer that turns a stored set back into such
// a block (vaskdump). docs/language.md describes the language.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "code_page.h"
#include "lexer.h"
#include "warnings.h"

namespace vask::tools::dialogs {

// A block as the parser collects it: the `dialogs` statement and the statements up to its `end`.
struct DialogSource {
  std::vector<Token> head;
  std::vector<std::vector<Token>> body;
};

struct DialogContext {
  int languages = 1;
  // The index of the language a [..] suffix names; throws CompileError for none.
  std::function<int(const Token&)> languageIndex;
  // The bytes of a picture control's file (a BMP or a Windows metafile); throws CompileError.
  std::function<std::vector<std::uint8_t>(const Token& file)> readPictureFile;
  Warnings* warnings = nullptr;
  // A wizard's page: this page of the block becomes dialog 0, the others follow in their order.
  std::string firstPage;
  // A wizard's direction variable: its back and next buttons that set no variable of their own
  // set it to "B" and "N", which the wizard function reads to step backwards or forwards.
  std::string directionVariable;
};

struct CompiledSet {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> pages;  // by dialog number
  std::vector<std::string> variables;  // the variables its controls and buttons set
};

// Compiles a block; throws CompileError for the first error.
CompiledSet CompileDialogSet(const DialogSource& source, const DialogContext& context);

// The picture files of a printed set: a picture control names a file, which the printer makes of
// its stored picture (a bitmap as a BMP file, a metafile as a plain .wmf).
struct PictureFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};
struct PictureFiles {
  std::string prefix;              // the files' names begin with it
  std::vector<PictureFile> files;  // what a set printed in the language needs beside it
};

// A stored set as a `dialogs NAME` block: in the language when that block compiles back to the
// same bytes, else as the bytes (`bytes "..."` lines). `languageIds` name the languages in [..].
// Texts are written in UTF-8 as far as the code page `codePage` gives them. A set with pictures
// is printed in the language only with `pictures`, which receives the files its block names
// (the caller writes them beside the block).
std::string PrintDialogSet(std::span<const std::uint8_t> set, const std::string& name,
                           const std::vector<std::string>& languageIds, int codePage = kDefaultCodePage,
                           PictureFiles* pictures = nullptr);

// The statements of a `dialogs` block in `text` (its first statement) up to its `end`; the other
// statements of the text are ignored. Throws CompileError.
DialogSource ReadDialogSource(const std::string& file, const std::string& text, TextEncoding* encoding = nullptr);

}  // namespace vask::tools::dialogs

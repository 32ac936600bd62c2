/*
 * Translates between a variable's text and the state of grouped controls on a page. Reading tests
 * the value for one item's letter or mark; writing starts from the lower-case marks to be kept and
 * appends the capitals of the chosen items. Each string built here is capped at kValueLimit.
 */
#include "dialogs/control_values.h"

#include <algorithm>

namespace vask::engine {

std::vector<std::string> SplitItems(std::string_view text) {
  std::vector<std::string> items;
  std::string item;
  for (const char c : text) {
    if (c == '\n') continue;
    if (c == '\r') {
      // An empty item is skipped: "A\r\n\r\nB\rC" gives "A" and "B", and the unfinished "C" is
      // dropped.
      if (!item.empty()) items.push_back(item);
      item.clear();
      continue;
    }
    if (item.size() < kValueLimit) item.push_back(c);
  }
  return items;  // the text after the last carriage return is no item
}

char ItemLetter(int index) { return index >= 0 && index < kLetteredItems ? static_cast<char>('A' + index) : 0; }
char DisabledMark(int index) { return index >= 0 && index < kLetteredItems ? static_cast<char>('a' + index) : 0; }

bool ValueSelects(std::string_view value, int index) {
  const char letter = ItemLetter(index);
  return letter != 0 && value.find(letter) != std::string_view::npos;
}

bool ValueDisables(std::string_view value, int index) {
  const char mark = DisabledMark(index);
  return mark != 0 && value.find(mark) != std::string_view::npos;
}

std::string KeepDisabledMarks(std::string_view value, bool keepMarks) {
  std::string marks;
  if (!keepMarks) return marks;
  for (const char c : value)
    if (c >= 'a' && c <= 'z' && marks.size() < kValueLimit) marks.push_back(c);
  return marks;
}

std::string CheckGroupValue(std::string_view value, bool keepMarks, const std::vector<int>& checked) {
  std::string result = KeepDisabledMarks(value, keepMarks);
  for (const int index : checked) {
    const char letter = ItemLetter(index);
    if (letter != 0 && result.size() < kValueLimit) result.push_back(letter);
  }
  return result;
}

std::string RadioGroupValue(std::string_view value, bool keepMarks, int checked) {
  const char letter = ItemLetter(checked);
  if (!keepMarks && letter == 0) return std::string(value.substr(0, kValueLimit));
  // With marks kept, "aBd" and button 2 give "adC": the old capital goes, the marks stay in front.
  std::string result = KeepDisabledMarks(value, keepMarks);
  if (letter != 0 && result.size() < kValueLimit) result.push_back(letter);
  return result;
}

std::string ListLettersValue(const std::vector<int>& selected) { return CheckGroupValue("", false, selected); }

std::string ListTextsValue(const std::vector<std::string>& selectedTexts) {
  std::string result;
  for (const std::string& text : selectedTexts) {
    if (!result.empty()) result.push_back(' ');
    result.append(text);
    // Cut after appending: 250 characters, a blank and a 10-character text end with only 4
    // characters of that text.
    if (result.size() >= kValueLimit) {
      result.resize(kValueLimit);
      break;
    }
  }
  return result;
}

}  // namespace vask::engine

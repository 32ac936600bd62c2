// How the controls of a custom dialog page store their state in variables: item lists, the
// letters of radio and check groups with their lower-case disabled marks, the joined texts of a
// list box. Portable: the dialog code reads the controls and hands the states in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vask::engine {

// A variable's value holds at most this many characters.
inline constexpr std::size_t kValueLimit = 255;
// Letters name items 'A' to 'Z': past that 'A' + 32 would be 'a', a disabled mark.
inline constexpr int kLetteredItems = 26;

// The items of a list text: each line ends with a carriage return; line feeds are ignored, a run
// of carriage returns and line feeds is one separator (so no item is empty) and text after the
// last carriage return is not an item. Each item keeps at most 255 characters.
std::vector<std::string> SplitItems(std::string_view text);

// 'A' + index, or 0 for an index without a letter (negative, or 26 and past).
char ItemLetter(int index);
// The lower-case mark 'a' + index, or 0 as above.
char DisabledMark(int index);
// Whether `value` names item `index` with its letter (selected) or its mark (disabled).
bool ValueSelects(std::string_view value, int index);
bool ValueDisables(std::string_view value, int index);

// Where a group's new letters go: with kept marks the value's lower-case letters, in order, stay
// in front of them; without, the letters replace the whole value.
std::string KeepDisabledMarks(std::string_view value, bool keepMarks);

// A check group's value from its checked boxes (indexes in order): the kept marks, then a letter
// per box, within the value's 255 characters.
std::string CheckGroupValue(std::string_view value, bool keepMarks, const std::vector<int>& checked);
// A radio group's value from its first checked button (-1 for none). With none checked, kept marks
// alone remain; without kept marks the value stays as it was.
std::string RadioGroupValue(std::string_view value, bool keepMarks, int checked);
// A list box's value: the letters of its selected items, or their texts with one blank between
// two of them, within 255 characters (a text that does not fit is cut).
std::string ListLettersValue(const std::vector<int>& selected);
std::string ListTextsValue(const std::vector<std::string>& selectedTexts);

}  // namespace vask::engine

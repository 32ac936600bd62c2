// The C++ runtime's failure paths for the programs that ship, without what the runtime's own
// versions drag in.
//
// The static runtime's versions of the `std::__throw_*` helpers live in one object that also
// constructs std::logic_error and its kin, and those carry a copy-on-write string of their own:
// linking them pulls in two complete std::string instantiations, the random device and printf's
// float formatting, about 90 KB that every installer downloads. The default terminate handler
// pulls in the symbol demangler (46 KB) to print a type name on a console these GUI programs do
// not have. Defining the helpers here keeps those objects out of the link; if the runtime needs
// one of them anyway, the link fails on a duplicate symbol instead of growing silently.
//
// What callers see stays the same: an allocation that fails throws std::bad_alloc (and
// std::bad_array_new_length), and every other error the library reports is an exception derived
// from std::exception whose what() gives the library's message. No caller in these programs
// catches the narrower classes (std::length_error, std::out_of_range, std::logic_error): the
// setup program catches std::exception and shows what(), the engine catches std::bad_alloc only.
#include <bits/functexcept.h>

#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <new>

namespace {

// The library's message, with the numbers and texts of its `%zu` and `%s` fields put in.
class LibraryError final : public std::exception {
 public:
  LibraryError(const char* format, va_list args) noexcept {
    std::size_t n = 0;
    auto put = [&](char c) {
      if (n + 1 < sizeof text_) text_[n++] = c;
    };
    for (const char* p = format ? format : "C++ library error"; *p; ++p) {
      if (*p != '%') {
        put(*p);
      } else if (p[1] == 'z' && p[2] == 'u') {
        char digits[24];
        int d = 0;
        std::size_t v = va_arg(args, std::size_t);
        do digits[d++] = static_cast<char>('0' + v % 10); while ((v /= 10) && d < 24);
        while (d) put(digits[--d]);
        p += 2;
      } else if (p[1] == 's') {
        for (const char* s = va_arg(args, const char*); s && *s; ++s) put(*s);
        ++p;
      } else if (p[1] == '%') {
        put('%');
        ++p;
      } else {
        put('%');
      }
    }
    text_[n] = '\0';
  }
  const char* what() const noexcept override { return text_; }

 private:
  char text_[160];
};

[[noreturn]] void ThrowLibraryError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LibraryError error(format, args);
  va_end(args);
  throw error;
}

}  // namespace

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_length_error(const char* what) { ThrowLibraryError("%s", what); }
void __throw_logic_error(const char* what) { ThrowLibraryError("%s", what); }
void __throw_out_of_range(const char* what) { ThrowLibraryError("%s", what); }
void __throw_invalid_argument(const char* what) { ThrowLibraryError("%s", what); }

void __throw_out_of_range_fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LibraryError error(format, args);
  va_end(args);
  throw error;
}

}  // namespace std

namespace __gnu_cxx {

// An exception that nothing catches ends the program as the runtime's own handler does after its
// console message: with abort().
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

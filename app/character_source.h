#pragma once

#include <array>
#include <cstddef>
#include <istream>

namespace app {

// The input stream as the number reader sees it: one character of lookahead,
// and room to give back the two characters a number may have to return (a
// sign and a point, or an "e" and its sign). The standard streams promise
// only one character of putback, so the returned ones are kept here and come
// out again before the stream's own.
class CharacterSource {
 public:
  explicit CharacterSource(std::istream& stream) : stream_(stream) {}

  std::istream& stream() { return stream_; }

  // The next character, not consumed, or EOF; at the end of the input the
  // stream is marked as such.
  int peek();
  // Consumes the character that peek() returned.
  void take();
  // Returns a taken character; the last one returned comes out first.
  void put_back(char character);
  // How many returned characters wait to come out before the stream's own.
  std::size_t returned_count() const { return returned_count_; }

 private:
  std::istream& stream_;
  std::array<char, 2> returned_{};
  std::size_t returned_count_ = 0;
};

}  // namespace app

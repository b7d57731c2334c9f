#include "app/character_source.h"

#include <streambuf>
#include <string>

namespace app {

int CharacterSource::peek() {
  if (returned_count_ > 0) {
    return std::char_traits<char>::to_int_type(returned_[returned_count_ - 1]);
  }
  const int character = stream_.rdbuf()->sgetc();
  if (character == std::char_traits<char>::eof()) {
    stream_.setstate(std::ios_base::eofbit);
  }
  return character;
}

void CharacterSource::take() {
  if (returned_count_ > 0) {
    --returned_count_;
  } else {
    stream_.rdbuf()->sbumpc();
  }
}

void CharacterSource::put_back(char character) {
  // A number returns at most two characters, and a read that gets some back
  // takes them again before it can return any, so this never overflows.
  if (returned_count_ < returned_.size()) {
    returned_[returned_count_++] = character;
  }
}

}  // namespace app

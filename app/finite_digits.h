#pragma once

namespace app {

// Writes a finite value as printf's "%g" with precision 6 in the C locale,
// correctly rounded with exact halves to even, from first on, and returns
// the end of what it wrote. [first, last) holds at least 13 characters
// ("-1.23457e+308").
char* write_finite_digits(double value, char* first, char* last);

}  // namespace app

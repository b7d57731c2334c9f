// A table of cases under node: each row run through one test, a failed
// row named with its title and number, the command failing with it.

let failed = 0;

// Runs test(...row) for each row of table, then says how many there were.
export function cases(title, table, test) {
  for (const [i, row] of table.entries()) {
    try {
      test(...row);
    } catch (error) {
      ++failed;
      process.exitCode = 1;
      console.log(`FAILED ${title} #${i + 1} ${JSON.stringify(row).slice(0, 200)}: ${error.message}`);
    }
  }
  console.log(`${title}: ${table.length} cases`);
}

// The rows that have failed so far.
export const failedCases = () => failed;

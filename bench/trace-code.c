/* Runs a static x86-64 program one instruction at a time (ptrace) and
 * prints the address of each instruction it runs, relative to the address
 * it was loaded at, in decimal, one a line (as often as it runs).
 * bench/write-symbol-order.sh turns them into the functions that ran: a
 * real run on this machine's processor, the start-up code for the vDSO and
 * the processor's own string functions included.
 *
 *   trace-code PROGRAM INPUT > ADDRESSES
 *
 * Standard input is INPUT, standard output /dev/null. The program must have
 * no dynamic loader: it starts at its own entry point. */
#define _GNU_SOURCE
#include <elf.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#if !defined(__x86_64__)
#error "trace-code reads the x86-64 instruction pointer"
#endif

static unsigned long entry_point(const char *path) {
  Elf64_Ehdr header;
  FILE *file = fopen(path, "rb");
  if (file == NULL || fread(&header, sizeof header, 1, file) != 1) {
    perror(path);
    exit(1);
  }
  fclose(file);
  return header.e_entry;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: trace-code PROGRAM INPUT\n");
    return 2;
  }
  unsigned long entry = entry_point(argv[1]);
  pid_t child = fork();
  if (child == 0) {
    int input = open(argv[2], O_RDONLY);
    int output = open("/dev/null", O_WRONLY);
    if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0) _exit(127);
    ptrace(PTRACE_TRACEME, 0, NULL, NULL);
    execl(argv[1], argv[1], (char *)NULL);
    _exit(127);
  }
  int status;
  /* Stopped at the program's first instruction, its entry point. */
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
    fprintf(stderr, "trace-code: %s did not start\n", argv[1]);
    return 1;
  }
  unsigned long long base = 0;
  for (int first = 1;; first = 0) {
    struct user_regs_struct registers;
    if (ptrace(PTRACE_GETREGS, child, NULL, &registers) != 0) break;
    if (first) base = registers.rip - entry;
    printf("%llu\n", registers.rip - base);
    if (ptrace(PTRACE_SINGLESTEP, child, NULL, NULL) != 0 ||
        waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
      break;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "trace-code: %s did not end well\n", argv[1]);
    return 1;
  }
  return 0;
}

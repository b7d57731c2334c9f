/* The wall-time half of bench/startup.sh: drops each program's file from
 * the page cache, so that it is read back from disk as after a reboot, then
 * starts the programs in turn, round after round, and prints each one's
 * median time for a whole run, in nanoseconds, one line each.
 *
 *   startup-rounds INPUT ROUNDS PROGRAM...
 *
 * Each run is started directly (posix_spawn, no shell in between) with
 * standard input from INPUT and standard output to /dev/null; in each round
 * a different program goes first. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static void drop_from_page_cache(const char *path) {
  int file = open(path, O_RDONLY);
  /* Pages not yet written back stay in the cache: write them first. */
  if (file < 0 || fdatasync(file) != 0) {
    perror(path);
    exit(1);
  }
  /* posix_fadvise returns its error instead of setting errno. */
  int error = posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
  if (error != 0) {
    fprintf(stderr, "%s: %s\n", path, strerror(error));
    exit(1);
  }
  close(file);
}

static double seconds_now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

/* Seconds for one whole run of the program. */
static double run_once(const char *program, const posix_spawn_file_actions_t *files) {
  char *arguments[] = {(char *)program, NULL};
  double start = seconds_now();
  pid_t child;
  int status;
  if (posix_spawn(&child, program, files, NULL, arguments, environ) != 0 ||
      waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    fprintf(stderr, "startup-rounds: %s did not run to its end\n", program);
    exit(1);
  }
  return seconds_now() - start;
}

static int by_value(const void *a, const void *b) {
  double x = *(const double *)a, y = *(const double *)b;
  return (x > y) - (x < y);
}

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: startup-rounds INPUT ROUNDS PROGRAM...\n");
    return 2;
  }
  const char *input = argv[1];
  int rounds = atoi(argv[2]);
  int count = argc - 3;
  char **programs = argv + 3;
  if (rounds < 1) return 2;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);

  for (int p = 0; p < count; p++) drop_from_page_cache(programs[p]);
  /* The first runs read the files back; they are not counted. */
  for (int warm = 0; warm < 5; warm++)
    for (int p = 0; p < count; p++) run_once(programs[p], &files);

  double *times = malloc(sizeof *times * (size_t)count * (size_t)rounds);
  if (times == NULL) return 1;
  for (int round = 0; round < rounds; round++)
    for (int turn = 0; turn < count; turn++) {
      int p = (round + turn) % count;
      times[p * rounds + round] = run_once(programs[p], &files);
    }
  for (int p = 0; p < count; p++) {
    qsort(times + p * rounds, (size_t)rounds, sizeof *times, by_value);
    printf("%.0f\n", times[p * rounds + rounds / 2] * 1e9);
  }
  free(times);
  return 0;
}

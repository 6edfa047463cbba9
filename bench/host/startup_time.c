/* Start-up time of a program to its first window on the X display: from the
 * fork to the MapNotify of a top-level window. Prints milliseconds, then
 * the resident memory after settle seconds, and the same without the JACK
 * server's shared memory, then ends the program with SIGTERM.
 *   sontrix_startup_time SETTLE-SECONDS PROGRAM [ARGS...] */
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static long rss_kib(pid_t pid) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* f = fopen(path, "r");
  long kib = -1;
  if (!f) return -1;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "VmRSS:", 6) == 0) kib = strtol(line + 6, NULL, 10);
  fclose(f);
  return kib;
}

/* What of the resident memory is the JACK server's shared memory, which
 * every JACK client maps (about 100 MiB). */
static long jack_shm_kib(pid_t pid) {
  char path[64], line[512];
  snprintf(path, sizeof path, "/proc/%d/smaps", (int)pid);
  FILE* f = fopen(path, "r");
  long kib = 0;
  int inJack = 0;
  if (!f) return 0;
  while (fgets(line, sizeof line, f)) {
    if (strchr(line, '-') && strchr(line, '-') < strchr(line, ' ') && strlen(line) > 20 && line[0] != ' ')
      inJack = strstr(line, "/dev/shm/jack") != NULL;
    else if (inJack && strncmp(line, "Rss:", 4) == 0)
      kib += strtol(line + 4, NULL, 10);
  }
  fclose(f);
  return kib;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s SETTLE-SECONDS PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "no display\n");
    return 1;
  }
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, True);
  double t0 = now_ms();
  pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);  /* the farewell box is not a figure */
    execv(argv[2], argv + 2);
    _exit(127);
  }
  double shown = -1;
  while (shown < 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(d)) shown = now_ms() - t0;
  }
  usleep((useconds_t)(atof(argv[1]) * 1e6));
  long kib = rss_kib(pid);
  long own = kib - jack_shm_kib(pid);
  kill(pid, SIGTERM);
  int status;
  waitpid(pid, &status, 0);
  printf("%.1f %ld %ld\n", shown, kib, own);
  XCloseDisplay(d);
  return 0;
}

// A JACK client for the benchmarks: listens on an audio input connected to a
// given output port and prints, on the monotonic clock, when the signal
// becomes loud after silence ("onset NS") and when it has been quiet again
// for a while ("quiet NS"); at the end the number of xruns the server
// reported ("xruns N").
//   sontrix_jack_listener SOURCE-PORT [THRESHOLD]
// Never starts a JACK server; ends on SIGTERM or SIGINT.
#include <jack/jack.h>
#include <math.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define RING 1024
#define QUIET_SECONDS 0.1

static jack_port_t* input;
static float threshold = 0.001f;  // -60 dBFS
static uint64_t quietFramesNeeded;
static uint64_t quietFrames;
static int loud;
static atomic_int xruns;
static volatile sig_atomic_t done;

// Events from the process thread to the main thread: +ns onset, -ns quiet.
static int64_t ring[RING];
static atomic_uint ringHead, ringTail;

static uint64_t nowNs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}

static void post(int64_t value) {
  unsigned head = atomic_load(&ringHead);
  if (head - atomic_load(&ringTail) >= RING) return;
  ring[head % RING] = value;
  atomic_store(&ringHead, head + 1);
}

static int process(jack_nframes_t frames, void* arg) {
  (void)arg;
  const float* in = jack_port_get_buffer(input, frames);
  uint64_t now = nowNs();
  for (jack_nframes_t i = 0; i < frames; ++i) {
    if (fabsf(in[i]) > threshold) {
      if (!loud) post((int64_t)now);
      loud = 1;
      quietFrames = 0;
    } else if (loud && ++quietFrames >= quietFramesNeeded) {
      loud = 0;
      post(-(int64_t)now);
    }
  }
  return 0;
}

static int xrun(void* arg) {
  (void)arg;
  atomic_fetch_add(&xruns, 1);
  return 0;
}

static void stop(int sig) {
  (void)sig;
  done = 1;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s SOURCE-PORT [THRESHOLD]\n", argv[0]);
    return 2;
  }
  if (argc > 2) threshold = strtof(argv[2], NULL);
  jack_status_t status;
  jack_client_t* client = jack_client_open("sontrix-bench-listener", JackNoStartServer, &status);
  if (!client) {
    fprintf(stderr, "no JACK server\n");
    return 1;
  }
  quietFramesNeeded = (uint64_t)(jack_get_sample_rate(client) * QUIET_SECONDS);
  input = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(client, process, NULL);
  jack_set_xrun_callback(client, xrun, NULL);
  signal(SIGTERM, stop);
  signal(SIGINT, stop);
  if (jack_activate(client) != 0) return 1;
  char target[256];
  snprintf(target, sizeof target, "%s:in", jack_get_client_name(client));
  while (!done && jack_connect(client, argv[1], target) != 0) usleep(20000);
  printf("connected\n");
  fflush(stdout);
  while (!done) {
    while (atomic_load(&ringTail) != atomic_load(&ringHead)) {
      int64_t v = ring[atomic_load(&ringTail) % RING];
      atomic_fetch_add(&ringTail, 1);
      printf(v > 0 ? "onset %lld\n" : "quiet %lld\n", (long long)(v > 0 ? v : -v));
    }
    fflush(stdout);
    usleep(2000);
  }
  printf("xruns %d\n", atomic_load(&xruns));
  fflush(stdout);
  jack_client_close(client);
  return 0;
}

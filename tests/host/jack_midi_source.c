/* A JACK MIDI source for the end-to-end test and the input benchmark: a
 * client with one MIDI output port "out". It reads commands from standard
 * input, one a line:
 *   on NOTE VELOCITY | off NOTE | cc NUMBER VALUE | bend LSB MSB | program CHANNEL NUMBER | quit
 * and puts each message at the start of the next process cycle. For each it
 * prints "sent REQUEST CYCLE": the monotonic clock in microseconds when the
 * line was read and when the cycle took the message. "ready" once the port
 * is up. Never starts a JACK server. */
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct {
  uint8_t bytes[3];
  uint8_t size;
  uint64_t requested;  /* µs */
} Message;

typedef struct {
  uint64_t requested, taken;  /* µs */
} Report;

static jack_port_t* port;
static jack_ringbuffer_t* toCycle;
static jack_ringbuffer_t* fromCycle;

static uint64_t nowUs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

static int process(jack_nframes_t frames, void* arg) {
  (void)arg;
  void* buffer = jack_port_get_buffer(port, frames);
  jack_midi_clear_buffer(buffer);
  while (jack_ringbuffer_read_space(toCycle) >= sizeof(Message)) {
    Message m;
    jack_ringbuffer_read(toCycle, (char*)&m, sizeof m);
    jack_midi_event_write(buffer, 0, m.bytes, m.size);
    Report r = {m.requested, nowUs()};
    if (jack_ringbuffer_write_space(fromCycle) >= sizeof r) jack_ringbuffer_write(fromCycle, (const char*)&r, sizeof r);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s CLIENT-NAME\n", argv[0]);
    return 2;
  }
  jack_status_t status;
  jack_client_t* client = jack_client_open(argv[1], JackNoStartServer | JackUseExactName, &status);
  if (!client) {
    fprintf(stderr, "no JACK server (status 0x%x)\n", (unsigned)status);
    return 1;
  }
  toCycle = jack_ringbuffer_create(64 * sizeof(Message));
  fromCycle = jack_ringbuffer_create(64 * sizeof(Report));
  port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_set_process_callback(client, process, NULL);
  if (!port || jack_activate(client) != 0) {
    fprintf(stderr, "cannot activate\n");
    return 1;
  }
  printf("ready\n");
  fflush(stdout);
  char line[128];
  while (fgets(line, sizeof line, stdin)) {
    Message m = {{0, 0, 0}, 3, nowUs()};
    int a = 0, b = 0;
    if (sscanf(line, "on %d %d", &a, &b) == 2) {
      m.bytes[0] = 0x90, m.bytes[1] = (uint8_t)a, m.bytes[2] = (uint8_t)b;
    } else if (sscanf(line, "off %d", &a) == 1) {
      m.bytes[0] = 0x80, m.bytes[1] = (uint8_t)a, m.bytes[2] = 0;
    } else if (sscanf(line, "cc %d %d", &a, &b) == 2) {
      m.bytes[0] = 0xB0, m.bytes[1] = (uint8_t)a, m.bytes[2] = (uint8_t)b;
    } else if (sscanf(line, "bend %d %d", &a, &b) == 2) {
      m.bytes[0] = 0xE0, m.bytes[1] = (uint8_t)a, m.bytes[2] = (uint8_t)b;
    } else if (sscanf(line, "program %d %d", &a, &b) == 2) {
      m.bytes[0] = (uint8_t)(0xC0 | (a & 15)), m.bytes[1] = (uint8_t)b, m.size = 2;
    } else if (strncmp(line, "quit", 4) == 0) {
      break;
    } else {
      fprintf(stderr, "unknown command: %s", line);
      continue;
    }
    jack_ringbuffer_write(toCycle, (const char*)&m, sizeof m);
    Report r;
    while (jack_ringbuffer_read_space(fromCycle) < sizeof r) usleep(50);
    jack_ringbuffer_read(fromCycle, (char*)&r, sizeof r);
    printf("sent %llu %llu\n", (unsigned long long)r.requested, (unsigned long long)r.taken);
    fflush(stdout);
  }
  jack_deactivate(client);
  jack_client_close(client);
  return 0;
}

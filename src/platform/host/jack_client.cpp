/*
 * Keeps a JACK client joined from a keeper thread and passes audio and MIDI through its process
 * callback. hostJackWant starts the keeper, which opens the client, registers the wanted ports,
 * follows their connections and makes them again after a loss. The process callback takes no lock:
 * it loads atomic port and function pointers and drains the ring buffer that hostJackSend fills.
 * Other threads change the shared state under jack.lock and wake the keeper through jack.changed.
 * hostJackClose must end the keeper, and with it the client, before the ring buffer is freed.
 */
#include "platform/host/jack_client.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/host.h"

namespace {

constexpr int kMaxInputEvents = 256;          // read at midi_in in one period
constexpr size_t kOutputQueueBytes = 16384;   // for midi_out between two periods
constexpr auto kPollEvery = std::chrono::seconds(1);
constexpr auto kSettle = std::chrono::milliseconds(200);  // after a connection changed, before looking
constexpr auto kRestoreFor = std::chrono::seconds(30);  // a lost connection is tried again this long

struct Connection {
  JackPorts port;     // ours
  bool right;         // of the audio ports, the right one
  std::string other;  // the full name of the other port
};

struct Jack {
  std::mutex lock;  // everything but what the process callback reads
  std::condition_variable changed;
  std::thread keeper;
  bool keeperRunning = false;
  bool quit = false;
  // Bits are only added until hostJackClose, so a rejoin registers the same ports again.
  unsigned wanted = 0;                   // JackPorts bits
  bool tried = false;                    // the first open was tried
  std::atomic<bool> connectionsChanged{false};  // the server told of a connection made or broken
  // dropClient leaves this list alone, because join copies it into toRestore.
  std::vector<Connection> connections;   // what our ports were connected to when we last looked
  std::vector<Connection> toRestore;     // made again after a rejoin, tried for a while
  std::chrono::steady_clock::time_point restoreUntil, nextRestore;
  bool everJoined = false;
  std::string name = "SONTRIX";
  jack_client_t* client = nullptr;
  int rate = 0;
  // Read by the process callback.
  std::atomic<bool> lost{false};
  // Null until the port is registered and again once the client is dropped; the callback skips
  // what is null.
  std::atomic<jack_port_t*> left{nullptr}, right{nullptr}, midiIn{nullptr}, midiOut{nullptr};
  std::atomic<JackRenderer> renderer{nullptr};
  std::atomic<void*> rendererData{nullptr};
  std::atomic<JackInputReader> reader{nullptr};
  jack_ringbuffer_t* outgoing = nullptr;
  // A JACK ring buffer works without a lock for one writer and one reader, so the writers take
  // turns here while the callback reads freely.
  std::mutex sendLock;  // the writers of `outgoing` (main and timer thread)
};

Jack jack;

const char* portName(JackPorts p) {
  switch (p) {
    case JackPorts::Audio: return "left";
    case JackPorts::MidiIn: return "midi_in";
    case JackPorts::MidiOut: return "midi_out";
  }
  return "";
}

bool has(unsigned bits, JackPorts p) { return (bits & static_cast<unsigned>(p)) != 0; }

// --- The process callback -----------------------------------------------------

void writeOutgoing(jack_nframes_t frames) {
  // Each queued message is a length byte and then its bytes: 90 3C 40 lies in the queue as 03 90
  // 3C 40.
  jack_port_t* port = jack.midiOut.load(std::memory_order_acquire);
  if (!port) return;
  void* buffer = jack_port_get_buffer(port, frames);
  // JACK wants a MIDI output buffer cleared in each period before events are written to it, also
  // when there is nothing to send.
  jack_midi_clear_buffer(buffer);
  uint8_t size;
  while (jack_ringbuffer_read_space(jack.outgoing) >= 1) {
    jack_ringbuffer_peek(jack.outgoing, reinterpret_cast<char*>(&size), 1);
    // hostJackSend writes the length and the bytes in two steps, and this may run between them.
    // The length has only been peeked at, so an unfinished message stays whole in the queue for
    // the next period.
    if (jack_ringbuffer_read_space(jack.outgoing) < 1u + size) break;
    jack_ringbuffer_read_advance(jack.outgoing, 1);
    // Holds the longest message a one-byte length can announce, 255 bytes.
    uint8_t bytes[256];
    jack_ringbuffer_read(jack.outgoing, reinterpret_cast<char*>(bytes), size);
    // JACK takes events in order of time; frame 0 for each of them keeps the order of the queue.
    jack_midi_event_write(buffer, 0, bytes, size);
  }
}

int process(jack_nframes_t frames, void*) {
  // Runs before the input is read, so a message queued in answer to this period's input waits for
  // a later period.
  writeOutgoing(frames);
  JackMidiEvent events[kMaxInputEvents];
  uint32_t count = 0;
  if (jack_port_t* port = jack.midiIn.load(std::memory_order_acquire)) {
    void* buffer = jack_port_get_buffer(port, frames);
    uint32_t n = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < n; ++i) {
      jack_midi_event_t e;
      if (jack_midi_event_get(&e, buffer, i) != 0 || e.size == 0) continue;
      // Loaded anew for each event, and called also for events beyond the number that fits in the
      // renderer's array.
      if (JackInputReader reader = jack.reader.load(std::memory_order_acquire))
        reader(e.buffer, static_cast<uint32_t>(e.size));
      // The bytes are not copied: the pointer leads into the port's buffer and holds for this
      // period only, so a renderer must not keep it.
      if (count < kMaxInputEvents) events[count++] = {e.time, e.buffer, static_cast<uint32_t>(e.size)};
    }
  }
  jack_port_t* left = jack.left.load(std::memory_order_acquire);
  jack_port_t* right = jack.right.load(std::memory_order_acquire);
  if (left && right) {
    float* l = static_cast<float*>(jack_port_get_buffer(left, frames));
    float* r = static_cast<float*>(jack_port_get_buffer(right, frames));
    if (JackRenderer renderer = jack.renderer.load(std::memory_order_acquire)) {
      renderer(jack.rendererData.load(std::memory_order_acquire), frames, l, r, events, count);
    } else {
      // Without a renderer the buffers are filled with silence, because JACK does not clear an
      // audio output buffer itself.
      std::memset(l, 0, frames * sizeof(float));
      std::memset(r, 0, frames * sizeof(float));
    }
  }
  return 0;
}

// On the server's notification thread, which must not wait for our lock:
// the keeper asks the server for things while it holds it. A wake-up lost
// that way costs at most one poll.
void onShutdown(jack_status_t, const char*, void*) {
  // Set before the wake-up, so that the keeper finds its wait condition true when it looks.
  jack.lost.store(true);
  jack.changed.notify_all();
}

void onConnect(jack_port_id_t, jack_port_id_t, int, void*) {
  // Which ports were involved does not matter here: the keeper reads the whole list again.
  // Connections made by this client raise the flag too.
  jack.connectionsChanged.store(true);
  jack.changed.notify_all();
}

// --- The keeper thread (all under jack.lock) ---------------------------------

std::string fullName(const char* shortName) { return jack.name + ":" + shortName; }

// jack_connect takes the source first and the destination second, so midi_in is named second and
// the other ports first. A connection that exists already (EEXIST) counts as made, which lets
// restore and hostJackConnect repeat a request.
bool connect(JackPorts port, bool right, const std::string& other) {
  std::string ours = fullName(right ? "right" : portName(port));
  int r = port == JackPorts::MidiIn ? jack_connect(jack.client, other.c_str(), ours.c_str())
                                    : jack_connect(jack.client, ours.c_str(), other.c_str());
  return r == 0 || r == EEXIST;
}

// Seen from JACK, the sound card's outputs are physical input ports. The first gets left and the
// second right; with a single one only left is connected. Both of our audio ports must be
// registered before the call.
void connectToPlayback() {
  const char** playback = jack_get_ports(jack.client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                         JackPortIsPhysical | JackPortIsInput);
  if (!playback) return;
  if (playback[0]) jack_connect(jack.client, jack_port_name(jack.left.load()), playback[0]);
  if (playback[0] && playback[1]) jack_connect(jack.client, jack_port_name(jack.right.load()), playback[1]);
  jack_free(playback);
}

// Can be called at any time under the lock: without a client it does nothing, and a port that
// exists is left alone. After dropClient has set the pointers to null, the next call registers the
// ports with the new client.
void registerWanted() {
  if (!jack.client) return;
  if (has(jack.wanted, JackPorts::Audio) && !jack.left.load()) {
    jack_port_t* l = jack_port_register(jack.client, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_port_t* r = jack_port_register(jack.client, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (l && r) {
      // right is stored before left because other code tests left alone: once left is seen, right
      // is there as well.
      jack.right.store(r, std::memory_order_release);
      jack.left.store(l, std::memory_order_release);
    }
  }
  if (has(jack.wanted, JackPorts::MidiIn) && !jack.midiIn.load())
    jack.midiIn.store(jack_port_register(jack.client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0));
  if (has(jack.wanted, JackPorts::MidiOut) && !jack.midiOut.load())
    jack.midiOut.store(jack_port_register(jack.client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0));
}

// What our ports are connected to now.
std::vector<Connection> currentConnections() {
  // Cleared before the ports are asked, so a change that comes while the list is read raises the
  // flag again and leads to another look.
  jack.connectionsChanged = false;
  std::vector<Connection> now;
  if (!jack.client || jack.lost.load()) return now;
  // Runs parallel to handles. Audio stands twice because it covers two ports, and index 1 is the
  // right one.
  const JackPorts ports[] = {JackPorts::Audio, JackPorts::Audio, JackPorts::MidiIn, JackPorts::MidiOut};
  jack_port_t* handles[] = {jack.left.load(), jack.right.load(), jack.midiIn.load(), jack.midiOut.load()};
  for (int i = 0; i < 4; ++i) {
    if (!handles[i]) continue;
    const char** others = jack_port_get_all_connections(jack.client, handles[i]);
    if (!others) continue;
    // The list ends with a null pointer. The names are copied into strings, so they outlive
    // jack_free.
    for (const char** o = others; *o; ++o) now.push_back({ports[i], i == 1, *o});
    jack_free(others);
  }
  return now;
}

void lookAtConnections() { jack.connections = currentConnections(); }

// Once a poll: the other clients may come back after us.
void restore() {
  auto now = std::chrono::steady_clock::now();
  // The keeper can wake more often than once a poll, for a new port or a changed connection; this
  // keeps the tries a second apart.
  if (now < jack.nextRestore) return;
  jack.nextRestore = now + kPollEvery;
  std::vector<Connection> left;
  for (const Connection& c : jack.toRestore) {
    if (!connect(c.port, c.right, c.other)) left.push_back(c);
  }
  jack.toRestore = left;
  // Checked after the tries, so what is left at the deadline gets one more chance before it is
  // forgotten.
  if (now >= jack.restoreUntil) jack.toRestore.clear();
}

bool open() {
  jack_status_t status;
  jack_client_t* client = jack_client_open("SONTRIX", JackNoStartServer, &status);
  if (!client) return false;
  jack.client = client;
  // Cleared before onShutdown is registered; later, it could wipe out a loss reported in between.
  jack.lost.store(false);
  // When the name is taken the server gives another, such as SONTRIX-01. fullName builds on the
  // name given, or connections would be asked for on another client's ports.
  jack.name = jack_get_client_name(client);
  jack.rate = static_cast<int>(jack_get_sample_rate(client));
  // JACK accepts these callbacks only while the client is inactive, so they come before
  // jack_activate. The process callback may run from then on and finds null ports until
  // registerWanted.
  jack_set_process_callback(client, process, nullptr);
  jack_on_info_shutdown(client, onShutdown, nullptr);
  jack_set_port_connect_callback(client, onConnect, nullptr);
  if (jack_activate(client) != 0) {
    jack_client_close(client);
    jack.client = nullptr;
    return false;
  }
  if ((status & JackNameNotUnique) && !jack.everJoined)
    hostWriteError("another SONTRIX holds the JACK name \"SONTRIX\": this one's ports are " + jack.name + ":...");
  return true;
}

// The pointers go first, so that the callback and hostJackSend find no port by the time the client
// is closed. A client whose server is gone still has to be closed to give back its memory.
void dropClient() {
  jack.left.store(nullptr);
  jack.right.store(nullptr);
  jack.midiIn.store(nullptr);
  jack.midiOut.store(nullptr);
  if (jack.client) jack_client_close(jack.client);
  jack.client = nullptr;
}

void announceLoss() {
  bool sound = has(jack.wanted, JackPorts::Audio);
  hostWriteError(std::string("the JACK server stopped: ") +
                 (sound ? "no sound from the synthesizer" : "the JACK MIDI ports are gone") +
                 " until a JACK server runs again (looked for once a second); the other outputs go on");
  hostPostNotice(sound ? "JACK server gone: no sound until it returns" : "JACK server gone: no JACK MIDI until it returns");
}

// Called with the lock held and returns with it held. It is let go while the client is opened, so
// that callers of the other functions do not wait for the server.
void join(std::unique_lock<std::mutex>& hold) {
  bool rejoin = jack.everJoined;
  hold.unlock();
  bool opened = hostJackServerRuns() && open();
  hold.lock();
  // Set after a failure too: hostJackWaitSampleRate and hostJackConnect wait for the first
  // attempt, not for a success.
  jack.tried = true;
  jack.changed.notify_all();
  if (!opened) return;
  registerWanted();
  if (rejoin) {
    jack.toRestore = jack.connections;
    jack.restoreUntil = std::chrono::steady_clock::now() + kRestoreFor;
    // A time in the past lets the restore below try at once instead of a poll later.
    jack.nextRestore = {};
    bool audio = false;
    for (const Connection& c : jack.toRestore) audio = audio || c.port == JackPorts::Audio;
    // Known audio connections are made again as they were. The system's playback ports are used
    // only when none was known, so a routing chosen by hand gets nothing added.
    if (!audio && jack.left.load()) connectToPlayback();
    restore();
    hostWriteError("joined the JACK server again as " + jack.name + "; its connections are made again");
    hostPostNotice("JACK server back: its ports are connected again");
  } else if (jack.left.load()) {
    connectToPlayback();
  }
  jack.everJoined = true;
  // Records what was really made; what is still missing stays in toRestore for the coming polls.
  lookAtConnections();
}

// One turn drops a lost client, joins when there is none and registers missing ports. Then it
// either takes in changed connections or tries to restore some and sleeps. The lock is held
// throughout except during the waits and while join opens the client.
void keep() {
  pthread_setname_np(pthread_self(), "sontrix jack");
  std::unique_lock<std::mutex> hold(jack.lock);
  while (!jack.quit) {
    if (jack.lost.load() && jack.client) {
      // The client is closed here, off the server's own threads.
      dropClient();
      announceLoss();
    }
    if (!jack.client) {
      join(hold);
      if (!jack.client) {
        // Only quit ends this wait early, so a wake-up for other reasons does not make the tries
        // come faster.
        jack.changed.wait_for(hold, kPollEvery, [] { return jack.quit; });
        continue;
      }
    }
    registerWanted();
    if (jack.connectionsChanged) {
      // A dying server may break the connections before it says it goes:
      // what it broke then is still to be made again.
      std::vector<Connection> now = currentConnections();
      jack.changed.wait_for(hold, kSettle, [] { return jack.quit || jack.lost.load(); });
      // The list was read before the wait. If the server went away within those 200 ms and the
      // list has shrunk, say from 3 connections to 1, the 3 are kept for the rejoin. If the server
      // stayed, the 1 is taken as a wish.
      if (!jack.lost.load() || now.size() >= jack.connections.size()) jack.connections = now;
      continue;
    }
    if (!jack.toRestore.empty()) restore();
    // A wanted port that is missing ends the wait too, so hostJackWant gets its ports without
    // waiting out the poll.
    jack.changed.wait_for(hold, kPollEvery, [] {
      return jack.quit || jack.lost.load() || jack.connectionsChanged ||
             (has(jack.wanted, JackPorts::Audio) && !jack.left.load()) ||
             (has(jack.wanted, JackPorts::MidiIn) && !jack.midiIn.load()) ||
             (has(jack.wanted, JackPorts::MidiOut) && !jack.midiOut.load());
    });
  }
  dropClient();
}

void hush(const char*) {}

}  // namespace

bool hostJackServerRuns() {
  const char* name = std::getenv("JACK_DEFAULT_SERVER");
  std::string server = name && *name ? name : "default";
  std::string uid = std::to_string(getuid());
  // For user 1000 and no server named, the first path is /dev/shm/jack_default_1000_0. A match
  // shows only that a socket is there; whether a server answers, open finds out.
  const std::string sockets[] = {"/dev/shm/jack_" + server + "_" + uid + "_0",          // JACK 2
                                 "/dev/shm/jack-" + uid + "/" + server + "/jack_0"};  // JACK 1
  for (const std::string& path : sockets) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return true;
  }
  return false;
}

void hostJackSetRenderer(JackRenderer renderer, void* data) {
  std::lock_guard<std::mutex> hold(jack.lock);
  // The data is stored before the function, so a callback that loads this renderer also finds its
  // data.
  jack.rendererData.store(data, std::memory_order_release);
  jack.renderer.store(renderer, std::memory_order_release);
}

void hostJackSetInputReader(JackInputReader reader) {
  std::lock_guard<std::mutex> hold(jack.lock);
  jack.reader = reader;
}

bool hostJackWant(JackPorts ports) {
  std::lock_guard<std::mutex> hold(jack.lock);
  if (!jack.keeperRunning) {
    // Only the first call looks for a server. Once the keeper runs, later calls succeed while the
    // server is away, and the ports come with the next join.
    if (!hostJackServerRuns()) return false;
    // JACK's library would start a server when none runs.
    setenv("JACK_NO_START_SERVER", "1", 1);
    // It complains at length while its server is away; the keeper says it
    // in a line.
    jack_set_error_function(hush);
    jack_set_info_function(hush);
    // Made before the keeper starts, because writeOutgoing uses it without a null check.
    jack.outgoing = jack_ringbuffer_create(kOutputQueueBytes);
    jack.keeper = std::thread(keep);
    jack.keeperRunning = true;
  }
  jack.wanted |= static_cast<unsigned>(ports);
  jack.changed.notify_all();
  return true;
}

int hostJackWaitSampleRate() {
  std::unique_lock<std::mutex> hold(jack.lock);
  if (!jack.keeperRunning) return 0;
  // Only the first attempt is waited for. Once a lost client has been dropped, a call returns 0 at
  // once.
  jack.changed.wait(hold, [] { return jack.tried || jack.quit; });
  return jack.client ? jack.rate : 0;
}

bool hostJackConnect(JackPorts port, const std::string& other, std::string& error) {
  std::unique_lock<std::mutex> hold(jack.lock);
  if (!jack.keeperRunning) {
    error = "no JACK server runs";
    return false;
  }
  jack.changed.wait(hold, [] { return jack.tried || jack.quit; });
  // A port asked for a moment ago may not exist yet; registering here saves waiting for the
  // keeper's next turn.
  registerWanted();
  if (!jack.client) {
    error = "the JACK server did not answer";
    return false;
  }
  // The false picks the left port when the port is Audio.
  if (!connect(port, false, other)) {
    error = "JACK did not connect " + fullName(portName(port)) + " and " + other;
    return false;
  }
  // Recorded at once, so that the connection is made again even if the server goes away before the
  // keeper's next look.
  lookAtConnections();
  return true;
}

bool hostJackSend(const uint8_t* bytes, int count) {
  // The length has to fit in one byte, hence at most 255. Other counts are dropped and still
  // reported as true.
  if (count < 1 || count > 255 || !jack.outgoing) return true;
  if (jack.lost.load() || !jack.midiOut.load(std::memory_order_acquire)) return true;  // nowhere to go meanwhile
  std::lock_guard<std::mutex> hold(jack.sendLock);
  // A server that stalls for long loses what did not fit.
  if (jack_ringbuffer_write_space(jack.outgoing) < static_cast<size_t>(count) + 1) return true;
  uint8_t size = static_cast<uint8_t>(count);
  jack_ringbuffer_write(jack.outgoing, reinterpret_cast<const char*>(&size), 1);
  jack_ringbuffer_write(jack.outgoing, reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
  return true;
}

void hostJackClose() {
  {
    std::lock_guard<std::mutex> hold(jack.lock);
    if (!jack.keeperRunning) return;
    jack.quit = true;
    // The lock ends with this block, before the join: the keeper needs it to leave its wait and
    // close the client.
    jack.changed.notify_all();
  }
  jack.keeper.join();
  std::lock_guard<std::mutex> hold(jack.lock);
  jack.keeperRunning = false;
  // Back to the starting state, so that a later hostJackWant can start a new keeper. The renderer
  // and the reader are cleared as well and have to be installed again.
  jack.quit = false;
  jack.tried = false;
  jack.wanted = 0;
  jack.everJoined = false;
  jack.connections.clear();
  jack.toRestore.clear();
  jack.renderer = nullptr;
  jack.reader = nullptr;
  // The keeper has closed the client by now, so no process callback reads the queue any more.
  if (jack.outgoing) jack_ringbuffer_free(jack.outgoing);
  jack.outgoing = nullptr;
}

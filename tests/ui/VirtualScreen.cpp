/*
 * Runs a private Xvfb as a child process and closes another process's windows on it through XCB.
 * The constructor forks the server and reads its display number from a pipe; that number becomes
 * the display name, and an empty name means no server is available. Close requests open their own
 * short-lived connection to that display, pick windows by process id and visibility, and repeat
 * until one is sent or time runs out. The destructor ends the child and reaps it.
 */
#include "VirtualScreen.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace quarvel::testing {
namespace {

constexpr int SERVER_START_LIMIT_MS = 60'000;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// XCB allocates replies with malloc, so they are released with free; a null reply is held as an
// empty pointer, which callers test.
template <typename T>
Reply<T> Owned(T* reply) {
  return Reply<T>(reply, &std::free);
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  const auto reply = Owned(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool BelongsTo(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom, pid_t process) {
  const auto property = Owned(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
  // A window without the property yields a value of length 0, so it counts as not belonging to the
  // process.
  if (!property || xcb_get_property_value_length(property.get()) != 4) return false;
  uint32_t owner = 0;
  std::memcpy(&owner, xcb_get_property_value(property.get()), sizeof owner);
  return owner == static_cast<uint32_t>(process);
}

bool Shown(xcb_connection_t* connection, xcb_window_t window) {
  const auto attributes =
      Owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Sends the close request to every shown top-level window of process;
// the number of windows it went to.
int SendCloseRequests(xcb_connection_t* connection, pid_t process) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_atom_t pidAtom = InternAtom(connection, "_NET_WM_PID");
  const xcb_atom_t protocols = InternAtom(connection, "WM_PROTOCOLS");
  const xcb_atom_t deleteWindow = InternAtom(connection, "WM_DELETE_WINDOW");
  const auto tree = Owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
  if (!tree) return 0;
  const xcb_window_t* windows = xcb_query_tree_children(tree.get());
  int sent = 0;
  // Only direct children of the root are examined, not windows nested deeper.
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    if (!BelongsTo(connection, windows[i], pidAtom, process) || !Shown(connection, windows[i])) continue;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = windows[i];
    request.type = protocols;
    request.data.data32[0] = deleteWindow;
    request.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the X server delivers the event to the client that created the
    // window.
    xcb_send_event(connection, 0, windows[i], XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
    ++sent;
  }
  // Requests are buffered, so they must be pushed out before the caller disconnects.
  xcb_flush(connection);
  return sent;
}

}  // namespace

VirtualScreen::VirtualScreen() {
  // The server writes its display number to the pipe once it is ready.
  int ready[2];
  if (pipe(ready) != 0) return;
  server_ = fork();
  if (server_ == 0) {
    close(ready[0]);
    const int none = open("/dev/null", O_RDWR);
    dup2(none, STDIN_FILENO);
    dup2(none, STDOUT_FILENO);
    dup2(none, STDERR_FILENO);
    const std::string fd = std::to_string(ready[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
           static_cast<char*>(nullptr));
    // Reached only if exec fails; _exit skips the exit handlers inherited from the test process.
    _exit(127);
  }
  // Without the parent's write end closed, read would never report end of file when the child
  // exits early.
  close(ready[1]);
  std::string number;
  pollfd wait{ready[0], POLLIN, 0};
  while (server_ > 0 && poll(&wait, 1, SERVER_START_LIMIT_MS) > 0) {
    char byte = 0;
    if (read(ready[0], &byte, 1) != 1 || byte == '\n') break;
    number += byte;
  }
  close(ready[0]);
  // Reading '1', '2' and a newline gives ":12".
  if (!number.empty()) display_ = ":" + number;
}

VirtualScreen::~VirtualScreen() {
  // A pid of -1 passed to kill would signal every process it may reach.
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  waitpid(server_, nullptr, 0);
}

bool VirtualScreen::CloseWindowsOf(pid_t process, std::chrono::seconds limit) const {
  if (!Available()) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The body runs before the deadline is tested, so even a zero limit gets one attempt.
  do {
    xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
    const bool sent = !xcb_connection_has_error(connection) && SendCloseRequests(connection, process) > 0;
    // A connection that failed must be disconnected too, to free it.
    xcb_disconnect(connection);
    if (sent) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

}  // namespace quarvel::testing

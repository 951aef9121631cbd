/* Starts a program and times its first frame: from the start of the process
 * until the first drawing into its window of the given title, once that
 * window is mapped. bench/startup.sh times both programs with it, so both are
 * measured the same way, and nothing polls: the X server reports the window's
 * creation, mapping and first drawing as they happen.
 *
 *   first_frame_probe TITLE PROGRAM [ARGUMENT...]
 *
 * Prints "DRAWN MAPPED PEAK": seconds to the first frame, seconds to the
 * mapping, and the program's peak memory in KiB at that moment; then ends the
 * program. Gives up after 30 s. Drawing is seen through the DAMAGE extension,
 * spoken here directly so that only libxcb is needed. */
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static xcb_extension_t damage_extension = {"DAMAGE", 0};

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* DAMAGE requests: 0 QueryVersion (must come first), 1 Create. */
static void damage_request(xcb_connection_t* c, uint8_t minor, const void* body, size_t size, int has_reply) {
  uint8_t buffer[16];
  memset(buffer, 0, sizeof buffer);
  buffer[1] = minor;
  memcpy(buffer + 4, body, size);
  struct iovec parts[4];
  parts[2].iov_base = buffer;
  parts[2].iov_len = 4 + size;
  parts[3].iov_base = 0;
  parts[3].iov_len = -parts[2].iov_len & 3;
  xcb_protocol_request_t request = {2, &damage_extension, minor, (uint8_t)!has_reply};
  unsigned int sequence = xcb_send_request(c, has_reply ? XCB_REQUEST_CHECKED : 0, parts + 2, &request);
  if (has_reply) {
    xcb_generic_error_t* error = 0;
    free(xcb_wait_for_reply(c, sequence, &error));
    free(error);
  }
}

static void watch_window(xcb_connection_t* c, xcb_window_t window) {
  /* Level 0, raw rectangles: every drawing is reported, also the first one
   * after the window is mapped. */
  uint32_t body[3] = {xcb_generate_id(c), window, 0};
  damage_request(c, 1, body, sizeof body, 0);
}

static long peak_kib(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* status = fopen(path, "r");
  if (!status) return -1;
  char line[256];
  long peak = -1;
  while (fgets(line, sizeof line, status))
    if (sscanf(line, "VmHWM: %ld", &peak) == 1) break;
  fclose(status);
  return peak;
}

static void end_program(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, 0, 0);
}

static int has_title(xcb_connection_t* c, xcb_window_t window, xcb_atom_t utf8_name, const char* title) {
  const xcb_atom_t names[2] = {utf8_name, XCB_ATOM_WM_NAME};
  for (int i = 0; i < 2; ++i) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, names[i], XCB_GET_PROPERTY_TYPE_ANY, 0, 256), 0);
    if (!reply) continue;
    int length = xcb_get_property_value_length(reply);
    int same = length == (int)strlen(title) && memcmp(xcb_get_property_value(reply), title, (size_t)length) == 0;
    free(reply);
    if (same) return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s TITLE PROGRAM [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  const char* title = argv[1];
  xcb_connection_t* c = xcb_connect(0, 0);
  if (xcb_connection_has_error(c)) {
    fprintf(stderr, "cannot connect to the X display (%d)\n", xcb_connection_has_error(c));
    return 1;
  }
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &damage_extension);
  if (!damage || !damage->present) {
    fprintf(stderr, "the X server has no DAMAGE extension\n");
    return 1;
  }
  uint32_t version[2] = {1, 1};
  damage_request(c, 0, version, sizeof version, 1);
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "_NET_WM_NAME"), 0);
  xcb_atom_t utf8_name = atom ? atom->atom : XCB_ATOM_NONE;
  free(atom);
  uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), 0));

  const double start = now();
  pid_t child = fork();
  if (child == 0) {
    /* The program's own output would mix with the figures. */
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  if (child < 0) return 1;

  /* Each new top-level window is watched from its creation on; the one of
   * that title counts from its mapping on. */
  xcb_window_t shown = XCB_WINDOW_NONE;
  double mapped = 0;
  for (;;) {
    xcb_generic_event_t* event = xcb_poll_for_event(c);
    if (!event) {
      if (waitpid(child, 0, WNOHANG) == child) {
        fprintf(stderr, "%s ended before its window was drawn\n", argv[2]);
        return 1;
      }
      if (xcb_connection_has_error(c) || now() - start > 30) break;
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(xcb_get_file_descriptor(c), &ready);
      struct timeval wait = {0, 100000};
      select(xcb_get_file_descriptor(c) + 1, &ready, 0, 0, &wait);
      continue;
    }
    const double at = now();
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
      watch_window(c, ((xcb_create_notify_event_t*)event)->window);
      xcb_flush(c);
    } else if (type == XCB_MAP_NOTIFY && shown == XCB_WINDOW_NONE) {
      xcb_window_t window = ((xcb_map_notify_event_t*)event)->window;
      if (has_title(c, window, utf8_name, title)) {
        shown = window;
        mapped = at;
      }
    } else if (type == damage->first_event && shown != XCB_WINDOW_NONE &&
               *(uint32_t*)((uint8_t*)event + 4) == shown) {
      printf("%.6f %.6f %ld\n", at - start, mapped - start, peak_kib(child));
      end_program(child);
      return 0;
    }
    free(event);
  }
  end_program(child);
  fprintf(stderr, "no window titled '%s' drawn within 30 s\n", title);
  return 1;
}

/* Does to a window what a window manager does:
 *   close_window WINDOW-ID          asks it to close, as its close button does
 *                                   (a WM_DELETE_WINDOW client message);
 *   close_window --focus WINDOW-ID  gives it the keyboard focus;
 *   close_window --focus none       takes the focus from every window. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int setFocus(Display* display, const char* which) {
  Window window = strcmp(which, "none") == 0 ? None : (Window)strtoul(which, NULL, 0);
  XSetInputFocus(display, window, RevertToNone, CurrentTime);
  XSync(display, False);
  return 0;
}

static int askToClose(Display* display, Window window) {
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return sent ? 0 : 1;
}

int main(int argc, char** argv) {
  int focus = argc == 3 && strcmp(argv[1], "--focus") == 0;
  if (argc != 2 && !focus) {
    fprintf(stderr, "usage: %s WINDOW-ID | --focus WINDOW-ID|none\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "close_window: no display\n");
    return 1;
  }
  int status = focus ? setFocus(display, argv[2]) : askToClose(display, (Window)strtoul(argv[1], NULL, 0));
  XCloseDisplay(display);
  return status;
}

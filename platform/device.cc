// Which console device the program uses, and what happens when input ends.
#include <cstdlib>

#include "platform/console_device.h"
#include "platform/terminal.h"

namespace platform {
namespace {

ConsoleDevice* installed_device = nullptr;
EndHandler installed_handler = nullptr;

}  // namespace

ConsoleDevice& console_device() { return installed_device ? *installed_device : terminal_device(); }

ConsoleDevice* set_console_device(ConsoleDevice* d) {
  ConsoleDevice* previous = installed_device;
  installed_device = d;
  return previous;
}

void set_end_handler(EndHandler handler) { installed_handler = handler; }

EndHandler end_handler() { return installed_handler; }

void end_of_input(int status) {
  static bool ending = false;
  if (!ending) {
    ending = true;
    // A handler that throws (tests do) leaves the way open for the next end.
    struct Reopen {
      ~Reopen() { ending = false; }
    } reopen;
    if (installed_handler) installed_handler(status);
    // No handler (or one that returned): flush, restore and leave.
    if (installed_device) installed_device->flush();
    terminal_shutdown();
    std::exit(status);
  }
  // Input ended again while the program was ending (its handler read one
  // more key): leave at once rather than run the ending twice.
  if (installed_device) installed_device->flush();
  terminal_shutdown();
  std::_Exit(status);
}

}  // namespace platform

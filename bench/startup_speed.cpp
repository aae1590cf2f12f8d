// Times how long a window program takes from its start until its first window is mapped on the
// X server, side by side with a floor program, round by round in turn: usage
//
//   startup_speed ROUNDS PROGRAM [ARGUMENT...] -- FLOOR [ARGUMENT...]
//
// It watches the root window for the map (no window manager runs under Xvfb, so a top-level
// window is the root's own child), ends the program with SIGTERM and prints the median of each
// and their ratio. The time is the X server's own: when it maps the window, not when the
// program asked.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto WaitForMap = std::chrono::seconds(20);

struct Connection
{
    xcb_connection_t *connection = nullptr;
    ~Connection()
    {
        if (connection)
            xcb_disconnect(connection);
    }
};

// Every event still queued: the unmaps and destructions of the last round.
void drain(xcb_connection_t *connection)
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
        std::free(event);
}

// Waits for the map of a top-level window that is not an override-redirect one (a tooltip or a
// menu). Returns false on a time-out or a lost connection.
bool waitForMap(xcb_connection_t *connection, Clock::time_point deadline)
{
    const int descriptor = xcb_get_file_descriptor(connection);
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const bool mapped =
                (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect;
            std::free(event);
            if (mapped)
                return true;
        }
        if (xcb_connection_has_error(connection))
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{descriptor, POLLIN, 0};
        ::poll(&ready, 1, static_cast<int>(left.count()));
    }
}

// Seconds from the start of `arguments` to its first window's map; a negative value: no map.
double timeToMap(xcb_connection_t *connection, std::span<char *const> arguments)
{
    drain(connection);
    std::vector<char *> argv(arguments.begin(), arguments.end());
    argv.push_back(nullptr);
    pid_t child = 0;
    const Clock::time_point started = Clock::now();
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    const bool mapped = waitForMap(connection, started + WaitForMap);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    return mapped ? seconds : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::span<char *const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
    const auto separator =
        std::find_if(arguments.begin(), arguments.end(),
                     [](const char *argument) { return std::string_view(argument) == "--"; });
    if (arguments.size() < 4 || separator == arguments.end() || separator - arguments.begin() < 2 ||
        separator + 1 == arguments.end()) {
        std::fprintf(stderr, "usage: startup_speed ROUNDS PROGRAM [ARGUMENT...] -- FLOOR "
                             "[ARGUMENT...]\n");
        return 2;
    }
    const int rounds = std::max(1, std::atoi(arguments[0]));
    const std::span<char *const> program(arguments.begin() + 1, separator);
    const std::span<char *const> floor(separator + 1, arguments.end());

    Connection x{xcb_connect(nullptr, nullptr)};
    if (xcb_connection_has_error(x.connection)) {
        std::fprintf(stderr, "startup_speed: no X display\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x.connection)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x.connection);

    std::vector<double> ours;
    std::vector<double> floors;
    timeToMap(x.connection, program); // the first start of each fills the disk cache
    timeToMap(x.connection, floor);
    for (int round = 0; round < rounds; ++round) {
        const double a = timeToMap(x.connection, program);
        const double b = timeToMap(x.connection, floor);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "startup_speed: no window was mapped within %lld s\n",
                         static_cast<long long>(WaitForMap.count()));
            return 1;
        }
        ours.push_back(a);
        floors.push_back(b);
    }
    const double a = median(ours);
    const double b = median(floors);
    std::printf("%.1f %.1f %.3f\n", a * 1000, b * 1000, a / b);
    return 0;
}

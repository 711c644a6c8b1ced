// harvest-service: the stand-in service as a program.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/foundation/Clock.h"
#include "service/Service.h"

namespace {

// Written only by the signal handler; volatile sig_atomic_t lets the main loop see that write
// after pause returns.
volatile std::sig_atomic_t gStop = 0;

// Only sets the flag, leaving the shutdown work to main.
void onSignal(int) { gStop = 1; }

void usage() {
    std::fprintf(stderr,
                 "usage: harvest-service [--port N] [--http] [--plain-port M] [--ca-out FILE] [--resources DIR]\n"
                 "                       [--data DIR] [--request-seconds S] [--test-hooks]\n"
                 "  --port N        port of the main listener (default: any free port)\n"
                 "  --http          serve plain HTTP only (default: HTTPS plus a plain listener)\n"
                 "  --plain-port M  port of the plain listener next to HTTPS (captcha host)\n"
                 "  --ca-out FILE   where to write the CA certificate (default: $TMPDIR/harvest-service-PORT-ca.pem)\n"
                 "  --data DIR      keep users, cards, passwords, sessions and codes in DIR across runs\n"
                 "                  (default: in memory, lost at exit)\n"
                 "  --request-seconds S  time a request (or a TLS handshake) may take from its first\n"
                 "                  byte to its last, else 408 (default: 5)\n"
                 "  --test-hooks    serve the test hooks (/__admin/) on the HTTPS port, to loopback\n"
                 "                  requests without Origin or Referer; a POST carries\n"
                 "                  \"X-Harvest-Hook: 1\" (default: off)\n");
}

// 1 to 65535, else 0.
int portNumber(const std::string& text) {
    // At most five digits keeps atoi within int; "65536" passes this test but fails the range
    // check, and "0" gives 0, which callers reject.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    const int port = std::atoi(text.c_str());
    return port <= 65535 ? port : 0;
}

// The harvest program beside this one when there is one, else its bare name.
std::string clientCommand(const char* self) {
    // A null program name is treated as empty, giving the bare name.
    const std::string path = self ? self : "";
    const auto slash = path.rfind('/');
    // With no slash the program was found by search path, so there is no directory to look in;
    // "/opt/bin/harvest-service" looks for an executable "/opt/bin/harvest".
    if (slash == std::string::npos) return "harvest";
    std::string sibling = path.substr(0, slash + 1) + "harvest";
    return access(sibling.c_str(), X_OK) == 0 ? sibling : "harvest";
}

} // namespace

int main(int argc, char** argv) {
    svc::Service::Options options;
    std::string caOut;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the following argument; a flag with none after it prints usage and exits with
        // status 2.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        // Flags are read in order, so a flag given twice keeps its last value.
        if (arg == "--port" || arg == "--plain-port") {
            const std::string value = next();
            const int port = portNumber(value);
            if (port == 0) {
                std::fprintf(stderr, "harvest-service: %s needs a port from 1 to 65535, not \"%s\"\n", arg.c_str(),
                             value.c_str());
                return 2;
            }
            (arg == "--port" ? options.port : options.plainPort) = port;
        }
        else if (arg == "--http") options.https = false;
        else if (arg == "--test-hooks") options.testHooks = true;
        else if (arg == "--ca-out") caOut = next();
        else if (arg == "--resources") options.resourceDir = next();
        else if (arg == "--data") options.dataDir = next();
        else if (arg == "--request-seconds") {
            const std::string value = next();
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            // The end check rejects trailing text such as "5s"; !(seconds > 0) also rejects NaN,
            // as every comparison with NaN is false; "inf" fails the upper bound.
            if (value.empty() || *end != '\0' || !(seconds > 0) || seconds > 86400) {
                std::fprintf(stderr, "harvest-service: --request-seconds needs a time above 0 and up to 86400, not \"%s\"\n",
                             value.c_str());
                return 2;
            }
            options.limits.requestReadSeconds = seconds;
        }
        else {
            usage();
            // --help and -h end with status 0 after usage; any other unknown argument with 2.
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }
    fnd::Clock::shared().useReal();
    options.maskLoggedSecrets = true;
    svc::Service service(options);
    // A failed start prints the service's own reason and exits with status 1.
    if (!service.start()) {
        std::fprintf(stderr, "harvest-service: %s\n", service.startError().c_str());
        return 1;
    }
    std::printf("harvest-service listening\n");
    std::printf("  API base:          %s\n", service.apiBase().c_str());
    std::printf("  static base:       %s\n", service.staticBase().c_str());
    std::printf("  push base:         %s\n", service.pushBase().c_str());
    std::printf("  captcha base:      %s\n", service.captchaBase().c_str());
    // The admin address is shown only with both hooks and HTTPS; otherwise the line says off and
    // why.
    if (options.testHooks && options.https)
        std::printf("  admin:             %s/__admin/ (loopback only)\n", service.baseURL().c_str());
    else
        std::printf("  admin:             off%s\n", options.testHooks ? " (HTTPS only)" : " (--test-hooks)");
    std::printf("  state:             %s\n",
                options.dataDir.empty() ? "in memory (lost at exit)" : options.dataDir.c_str());
    std::printf("client settings:\n");
    std::printf("  net.apiBase=%s\n  net.staticBase=%s\n  net.pushBase=%s\n  net.captchaBase=%s\n",
                service.apiBase().c_str(), service.staticBase().c_str(), service.pushBase().c_str(),
                service.captchaBase().c_str());
    if (options.https) {
        if (caOut.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            // The port comes from the started service, so with no --port the file name carries the
            // port actually taken, e.g. /tmp/harvest-service-8443-ca.pem; an empty TMPDIR counts
            // as unset.
            caOut = std::string(tmp && *tmp ? tmp : "/tmp") + "/harvest-service-" + std::to_string(service.port()) +
                    "-ca.pem";
        }
        std::ofstream(caOut) << service.caCertificatePEM();
        std::printf("  net.trustedCAPath=%s\n", caOut.c_str());
        // The demo user's password stays in the fixture and its README, not in a start-up log.
        std::printf("try: curl --cacert %s -d loginID=harvest -d password=$(printf %%s \"$PASSWORD\" | md5sum | cut -c1-32) "
                    "%s/app/appLogin\n",
                    caOut.c_str(), service.apiBase().c_str());
    }
    std::string client = clientCommand(argv[0]) + " --service " + service.apiBase();
    if (options.https) client += " --ca " + caOut;
    std::printf("client: %s\n", client.c_str());
    // Flushed so a reader on a pipe gets every line before the process sleeps.
    std::fflush(stdout);
    // Handlers are installed only after start-up output; before that these signals end the process
    // directly.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!gStop) pause();
    // The service is stopped before exit with status 0.
    service.stop();
    return 0;
}

// studio-cloud: the game's cloud-save service. See server.hpp for the HTTP API.

#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "server.hpp"
#include "store.hpp"

namespace {

// Admin changes for tests and local play: there is no real social network to link through, and
// statistics come from nowhere else. A device's account is created when it has none yet.
void ApplyAdminChanges(cloud::Store& store, const std::vector<std::string>& link_devices,
                       const std::vector<std::tuple<std::string, std::string, long long>>& stats) {
  // Runs once per entry, so a device named several times resolves to the same account each time.
  // The random player id drawn here is used by PostgresStore only when it inserts a new account.
  const auto account = [&](const std::string& device) {
    return store.FindOrCreateAccount(device, cloud::NewPlayerId()).id;
  };
  for (const std::string& device : link_devices) {
    store.SetSocialLinked(account(device), true);
    std::cout << "linked a social account to device " << device << "\n";
  }
  // Entries apply in command-line order and each is its own change in PostgresStore: for a
  // repeated device and name the last value wins, and a failure halfway leaves the earlier entries
  // written.
  for (const auto& [device, name, value] : stats) {
    store.SetStatistic(account(device), name, value);
    std::cout << "set statistic " << name << " = " << value << " for device " << device << "\n";
  }
}

}  // namespace

// Returns 0 after admin changes or an ordinary stop, and 1 when opening the store, binding or
// serving fails.
int main(int argc, char** argv) {
  CLI::App app{"studio-cloud: the cloud-save service of Studio"};
  std::string host = "127.0.0.1";
  int port = 8750;
  std::string db_path = "studio-cloud.db";
  cloud::ServerSettings settings;
  cloud::StoreSettings store_settings;
  int session_days = 30;
  std::vector<std::string> link_devices;
  std::vector<std::tuple<std::string, std::string, long long>> statistics;
  app.add_option("--host", host, "address to listen on")->capture_default_str();
  app.add_option("--port", port, "port to listen on; 0 picks a free one")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  app.add_option("--db", db_path,
                 "SQLite database file, or a PostgreSQL URL: postgresql://USER@HOST:PORT/DBNAME")
      ->capture_default_str();
  // The bounds are std::size_t like the field they check. The lower bound matters because a pool
  // allowed no connections could never lend one.
  app.add_option("--db-connections", store_settings.database_connections,
                 "most connections to a PostgreSQL database (handler threads beyond wait)")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{1}, std::size_t{10000}));
  app.add_option("--threads", settings.threads,
                 "handler threads; a connection holds one only while a request of it is answered "
                 "(default: 8 per core, at least 64)")
      ->capture_default_str()
      ->check(CLI::Range(1, 65536));
  // This limit starts anew with each wait, while --request-timeout covers the request as a whole.
  // With 10 and 30 seconds, a body trickling in one byte every 9 seconds passes this one but is
  // cut off 30 seconds after the request's first byte.
  app.add_option("--read-timeout", settings.read_timeout_seconds,
                 "seconds a request may pause between its bytes")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
  app.add_option("--request-timeout", settings.request_timeout_seconds,
                 "seconds a whole request may take to arrive, from its first byte (else 408)")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
  app.add_option("--keep-alive-timeout", settings.keep_alive_timeout_seconds,
                 "seconds an idle connection stays open")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
  app.add_option("--keep-alive-max", settings.keep_alive_max_requests,
                 "requests one connection may carry before it closes")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000000));
  app.add_option("--max-header-bytes", settings.max_header_bytes,
                 "largest request line and headers together (else 431)")
      ->capture_default_str()
      ->check(CLI::Range(1024, 1 << 24));
  // The shift is done in std::size_t, because shifting a plain int by 40 would overflow; the upper
  // bound is 1 TiB.
  app.add_option("--quota-bytes", store_settings.quota_bytes,
                 "most bytes of record keys and values one player may keep (else 507)")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 40));
  app.add_option("--session-days", session_days, "days a session lasts after its login")
      ->capture_default_str()
      ->check(CLI::Range(1, 3650));
  // Zero must be refused because the limiter divides by this rate to work out Retry-After. At 30 a
  // minute a bucket gains 0.5 logins a second, so an empty one asks for a 2 second wait.
  app.add_option("--address-logins-per-minute", settings.address_logins_per_minute,
                 "logins one client address may make a minute, after its burst (else 429)")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  // A login takes one whole token and a bucket never holds more than the burst, so a burst below 1
  // would refuse every login.
  app.add_option("--address-login-burst", settings.address_login_burst,
                 "logins one client address may make at once")
      ->capture_default_str()
      ->check(CLI::Range(1.0, 1e9));
  app.add_option("--device-logins-per-minute", settings.device_logins_per_minute,
                 "logins of one device a minute, after its burst (else 429)")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--device-login-burst", settings.device_login_burst,
                 "logins of one device at once")
      ->capture_default_str()
      ->check(CLI::Range(1.0, 1e9));
  app.add_option("--link-social", link_devices,
                 "admin: mark the account of DEVICE_ID as linked to a social account, then exit")
      ->type_name("DEVICE_ID");
  // Each group of three arguments fills one tuple, and VALUE has to parse as an integer.
  app.add_option("--set-statistic", statistics,
                 "admin: set a player statistic of DEVICE_ID's account, then exit")
      ->type_name("DEVICE_ID NAME VALUE");
  // The macro returns from main on a parse error or --help, so neither the database nor a socket
  // has been touched by then.
  CLI11_PARSE(app, argc, argv);

  // SIGINT and SIGTERM are taken by sigwait below; blocking them first makes every thread,
  // including the server's workers, inherit the block.
  sigset_t quit_signals;
  sigemptyset(&quit_signals);
  sigaddset(&quit_signals, SIGINT);
  sigaddset(&quit_signals, SIGTERM);
  // This has to precede the Server object, whose constructor already starts threads. A signal that
  // arrives while the database opens stays pending until sigwait takes it.
  pthread_sigmask(SIG_BLOCK, &quit_signals, nullptr);

  store_settings.session_lifetime_seconds = static_cast<std::int64_t>(session_days) * 24 * 60 * 60;
  try {
    // Declared before the server, so it is destroyed after it: handlers use the store until the
    // server has stopped.
    const std::unique_ptr<cloud::Store> opened = cloud::OpenStore(db_path, store_settings);
    cloud::Store& store = *opened;
    if (!link_devices.empty() || !statistics.empty()) {
      ApplyAdminChanges(store, link_devices, statistics);
      return 0;
    }

    cloud::Server server(store, settings);
    std::string bind_error;
    // Binding happens on the main thread, before the serving thread exists, so a failure can be
    // reported and returned directly.
    const auto bound = server.Bind(host, port, bind_error);
    if (!bound) {
      std::cerr << "studio-cloud: cannot listen on " << host << ":" << port << ": " << bind_error
                << "\n";
      return 1;
    }
    // Prints the port really bound, which differs from the option when that was 0; std::endl
    // flushes it at once for a process reading through a pipe.
    std::cout << "listening on http://" << host << ":" << *bound << std::endl;

    // Written by the serving thread and read only after join, so it needs no lock.
    bool served = true;
    std::thread serving([&] {
      served = server.Listen();
      // On an ordinary stop this signal comes after sigwait has returned; being blocked, it stays
      // pending and does no harm.
      kill(getpid(), SIGTERM);  // wake the main thread if serving stopped on its own
    });
    int signal = 0;
    sigwait(&quit_signals, &signal);
    // Stop must come before join, since Listen returns only once the server stops. The server's
    // destructor calls Stop again, which finds the connections already closed.
    server.Stop();
    serving.join();
    if (!served) {
      std::cerr << "studio-cloud: serving failed\n";
      return 1;
    }
    std::cout << "stopped" << std::endl;
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "studio-cloud: " << error.what() << "\n";
    return 1;
  }
}

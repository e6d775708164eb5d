#include "server.hpp"

#include <netdb.h>
#include <openssl/evp.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

namespace cloud {

using nlohmann::json;

namespace {

constexpr std::size_t kSessionTokenBytes = 32;
constexpr std::size_t kPlayerIdBytes = 8;
constexpr std::size_t kMaxDeviceIdLength = 256;

std::string Hex(const unsigned char* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xf];
  }
  return text;
}

void Answer(httplib::Response& response, int status, const json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

void Refuse(httplib::Response& response, int status, std::string_view message) {
  Answer(response, status, {{"error", message}});
}

// The request's body as a JSON object; answers 400 and returns nothing otherwise.
std::optional<json> ReadObject(const httplib::Request& request, httplib::Response& response) {
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded()) {
    Refuse(response, 400, "the body is not valid JSON");
    return std::nullopt;
  }
  if (!body.is_object()) {
    Refuse(response, 400, "the body must be a JSON object");
    return std::nullopt;
  }
  return body;
}

// Allows a restart while connections of the previous run linger in TIME_WAIT, but not a second
// listener on a port in use (which SO_REUSEPORT, cpp-httplib's default, would allow: two
// servers would then share the connections without either noticing).
void ExclusiveListenerOptions(int socket) {
  const int yes = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Why binding `host`:`port` fails: tries it once more on a socket of our own, which leaves
// errno to read (cpp-httplib reports only that it failed).
std::string WhyBindFails(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int failed = getaddrinfo(host.c_str(), service.c_str(), &hints, &found)) {
    return std::string("unknown address: ") + gai_strerror(failed);
  }
  std::string reason = "the address cannot be used";
  const int probe = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
  if (probe >= 0) {
    ExclusiveListenerOptions(probe);
    const bool bound = bind(probe, found->ai_addr, found->ai_addrlen) == 0;
    const int error = errno;
    if (!bound) {
      reason = error == EADDRINUSE      ? "address in use (is another studio-cloud running?)"
               : error == EACCES        ? "permission denied for this port"
               : error == EADDRNOTAVAIL ? "this machine has no such address"
                                        : std::strerror(error);
    }
    close(probe);
  }
  freeaddrinfo(found);
  return reason;
}

}  // namespace

std::size_t DefaultThreads() {
  return std::max<std::size_t>(64, 8 * std::max(1u, std::thread::hardware_concurrency()));
}

std::string RandomHex(std::size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  std::size_t filled = 0;
  while (filled < bytes) {
    const ssize_t got = getrandom(buffer.data() + filled, bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the system gave no random bytes");
    }
    filled += static_cast<std::size_t>(got);
  }
  return Hex(buffer.data(), bytes);
}

std::string NewPlayerId() {
  return RandomHex(kPlayerIdBytes);
}

std::string Sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return Hex(digest, length);
}

Server::Server(Store& store, std::size_t threads) : store_(store) {
  threads = std::max<std::size_t>(threads, 1);
  http_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  http_.set_socket_options([this](int socket) {
    ExclusiveListenerOptions(socket);
    listen_socket_ = socket;  // the last one offered is the one that binds
  });
  http_.set_payload_max_length(kMaxBodyBytes);
  http_.set_keep_alive_max_count(1000);
  http_.set_tcp_nodelay(true);  // small answers go out at once instead of waiting on Nagle
  http_.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (!response.body.empty()) return;
    const char* message = response.status == 404   ? "no such route"
                          : response.status == 413 ? "the body is too large"
                                                   : "the request was refused";
    Refuse(response, response.status, message);
  });
  http_.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
        std::string message = "internal error";
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          message += std::string(": ") + e.what();
        } catch (...) {
        }
        Refuse(response, 500, message);
      });
  AddRoutes();
}

std::optional<int> Server::Bind(const std::string& host, int port, std::string& error) {
  std::optional<int> bound;
  if (port == 0) {
    if (const int any = http_.bind_to_any_port(host); any > 0) bound = any;
  } else if (http_.bind_to_port(host, port)) {
    bound = port;
  }
  if (!bound) {
    error = WhyBindFails(host, port);
    return std::nullopt;
  }
  // cpp-httplib listens with a queue of 5 connections; clients that connect at once beyond that
  // are dropped by the kernel and retry a second or more later. Listening again only widens it.
  listen(listen_socket_, SOMAXCONN);
  return bound;
}

void Server::AddRoutes() {
  using Handler = httplib::Server::Handler;
  const auto bind = [this](void (Server::*member)(const httplib::Request&, httplib::Response&)) {
    return [this, member](const httplib::Request& request, httplib::Response& response) {
      (this->*member)(request, response);
    };
  };
  const std::vector<std::pair<std::string, std::map<std::string, Handler>>> routes = {
      {"/healthz",
       {{"GET",
         [](const httplib::Request&, httplib::Response& response) {
           Answer(response, 200, {{"status", "ok"}});
         }}}},
      {"/v1/login/device", {{"POST", bind(&Server::Login)}}},
      {"/v1/user-data", {{"GET", bind(&Server::GetUserData)}, {"PUT", bind(&Server::PutUserData)}}},
      {"/v1/statistics", {{"GET", bind(&Server::GetStatistics)}}},
      {"/v1/social/unlink", {{"POST", bind(&Server::UnlinkSocial)}}},
  };

  for (const auto& [path, handlers] : routes) {
    std::string allowed;
    for (const auto& [method, handler] : handlers)
      allowed += (allowed.empty() ? "" : ", ") + method;
    const Handler wrong_method = [allowed](const httplib::Request&, httplib::Response& response) {
      response.set_header("Allow", allowed);
      Refuse(response, 405, "method not allowed; use " + allowed);
    };
    const auto handler_for = [&](const std::string& method) {
      const auto found = handlers.find(method);
      return found == handlers.end() ? wrong_method : found->second;
    };
    http_.Get(path, handler_for("GET"));
    http_.Post(path, handler_for("POST"));
    http_.Put(path, handler_for("PUT"));
    http_.Patch(path, handler_for("PATCH"));
    http_.Delete(path, handler_for("DELETE"));
  }
}

std::optional<std::int64_t> Server::Authorize(const httplib::Request& request,
                                              httplib::Response& response) {
  constexpr std::string_view kScheme = "Bearer ";
  const std::string header = request.get_header_value("Authorization");
  std::optional<std::int64_t> account;
  if (header.starts_with(kScheme) && header.size() > kScheme.size()) {
    account = store_.AccountOfSession(Sha256Hex(header.substr(kScheme.size())));
  }
  if (!account) {
    response.set_header("WWW-Authenticate", "Bearer");
    Refuse(response, 401, "a valid session token is required");
  }
  return account;
}

void Server::Login(const httplib::Request& request, httplib::Response& response) {
  const auto body = ReadObject(request, response);
  if (!body) return;
  const auto device = body->find("device_id");
  if (device == body->end() || !device->is_string() ||
      device->get_ref<const std::string&>().empty() ||
      device->get_ref<const std::string&>().size() > kMaxDeviceIdLength) {
    Refuse(response, 400, "\"device_id\" must be a non-empty string of at most 256 characters");
    return;
  }
  const Account account = store_.FindOrCreateAccount(*device, NewPlayerId());
  const std::string token = RandomHex(kSessionTokenBytes);
  store_.StartSession(account.id, Sha256Hex(token));
  Answer(response, 200,
         {{"player_id", account.player_id},
          {"session_token", token},
          {"social_linked", account.social_linked},
          {"new_account", account.created}});
}

void Server::GetUserData(const httplib::Request& request, httplib::Response& response) {
  const auto account = Authorize(request, response);
  if (!account) return;
  json data = json::object();
  for (const auto& [key, value] : store_.Records(*account)) data[key] = {{"value", value}};
  Answer(response, 200, {{"data", std::move(data)}});
}

void Server::PutUserData(const httplib::Request& request, httplib::Response& response) {
  const auto account = Authorize(request, response);
  if (!account) return;
  const auto body = ReadObject(request, response);
  if (!body) return;
  const auto data = body->find("data");
  if (data == body->end() || !data->is_object()) {
    Refuse(response, 400, "\"data\" must be an object of key to text");
    return;
  }
  std::map<std::string, std::string> records;
  for (const auto& [key, value] : data->items()) {
    if (key.empty() || !value.is_string()) {
      Refuse(response, 400, "every record needs a non-empty key and a text value");
      return;
    }
    records.emplace(key, value.get<std::string>());
  }
  store_.WriteRecords(*account, records);
  Answer(response, 200, json::object());
}

void Server::GetStatistics(const httplib::Request& request, httplib::Response& response) {
  const auto account = Authorize(request, response);
  if (!account) return;
  json statistics = json::array();
  for (const Statistic& statistic : store_.Statistics(*account)) {
    statistics.push_back(
        {{"name", statistic.name}, {"value", statistic.value}, {"version", statistic.version}});
  }
  Answer(response, 200, {{"statistics", std::move(statistics)}});
}

void Server::UnlinkSocial(const httplib::Request& request, httplib::Response& response) {
  const auto account = Authorize(request, response);
  if (!account) return;
  store_.SetSocialLinked(*account, false);
  Answer(response, 200, json::object());
}

}  // namespace cloud

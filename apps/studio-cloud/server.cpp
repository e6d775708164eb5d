#include "server.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace cloud {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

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


// One client connection: its socket and the bytes read from it that no request has used yet.
// The reception fills it while it waits for a request head; a handler thread then reads the
// request through it as httplib's stream. Reads stop at the request's deadline, a body that runs
// past the body limit and a socket that stays silent past the read timeout.
class Connection final : public httplib::Stream {
 public:
  Connection(int socket, const ServerSettings& settings)
      : socket_(socket), settings_(settings), waiting_since_(Clock::now()) {
    const int flags = fcntl(socket_, F_GETFL, 0);
    fcntl(socket_, F_SETFL, flags | O_NONBLOCK);
    const int yes = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    remote_ip_ = Address(socket_, getpeername, remote_port_);
    local_ip_ = Address(socket_, getsockname, local_port_);
  }
  ~Connection() override {
    shutdown(socket_, SHUT_RDWR);
    close(socket_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int Socket() const { return socket_; }

  // Ends the connection gently: no more is sent and what the client still sends is read and
  // dropped for a moment before the socket closes. Closing at once with unread bytes would
  // reset the connection, and the client could lose the answer it was sent.
  void StartClosing() {
    shutdown(socket_, SHUT_WR);
    std::string().swap(buffer_);
    start_ = 0;
    closing_until_ = Clock::now() + kClosingFor;
  }
  bool Closing() const { return closing_until_ != Clock::time_point{}; }
  Clock::time_point ClosingUntil() const { return closing_until_; }
  // Drops what the client sent; false once it closed its side.
  bool Drain() {
    char chunk[4096];
    while (true) {
      const ssize_t got = recv(socket_, chunk, sizeof chunk, 0);
      if (got > 0) continue;
      if (got < 0 && errno == EINTR) continue;
      return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }

  // Reads what the socket has without waiting, up to what a request head may take. False when
  // the client closed the connection or it failed.
  bool Fill() {
    Compact();
    while (Buffered() <= settings_.max_header_bytes) {
      char chunk[4096];
      const ssize_t got = recv(socket_, chunk, sizeof chunk, 0);
      if (got > 0) {
        if (Buffered() == 0) waiting_since_ = Clock::now();  // the request's first bytes
        buffer_.append(chunk, static_cast<std::size_t>(got));
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
  }
  std::size_t Buffered() const { return buffer_.size() - start_; }
  // The length of the buffered request head, up to and with its blank line; 0 while the head
  // is incomplete.
  std::size_t HeadLength() const {
    const std::size_t end = buffer_.find("\r\n\r\n", start_);
    return end == std::string::npos ? 0 : end + 4 - start_;
  }
  // Since when the connection waits: for its current request's first bytes when it has some,
  // else since it went idle.
  Clock::time_point WaitingSince() const { return waiting_since_; }

  // Starts the request whose head is buffered.
  void BeginRequest() {
    raw_head_ = buffer_.substr(start_, HeadLength());
    head_left_ = raw_head_.size();
    body_read_ = 0;
    deadline_ = waiting_since_ + std::chrono::seconds(settings_.request_timeout_seconds);
    timed_out_ = body_overflow_ = close_after_ = false;
  }
  // Ends the request: what is left buffered belongs to the next one.
  void EndRequest() {
    ++requests_;
    waiting_since_ = Clock::now();
    raw_head_.clear();
    if (Buffered() == 0) {
      // A connection may wait long for its next request; it keeps no buffer meanwhile.
      std::string().swap(buffer_);
      start_ = 0;
    }
  }
  std::size_t Requests() const { return requests_; }

  // The request line and headers of the current request, as the client sent them.
  const std::string& RawHead() const { return raw_head_; }
  bool TimedOut() const { return timed_out_; }
  bool BodyOverflow() const { return body_overflow_; }
  // The connection closes once the current answer is written.
  void CloseAfter() { close_after_ = true; }
  bool ClosesAfter() const { return close_after_; }

  bool is_readable() const override { return Buffered() > 0 || Wait(POLLIN); }
  bool is_writable() const override { return Wait(POLLOUT); }

  ssize_t read(char* ptr, std::size_t size) override {
    if (Buffered() == 0) {
      Compact();
      char chunk[16384];
      while (true) {
        if (!Wait(POLLIN)) return -1;
        const ssize_t got = recv(socket_, chunk, sizeof chunk, 0);
        if (got > 0) {
          buffer_.append(chunk, static_cast<std::size_t>(got));
          break;
        }
        if (got == 0) return 0;  // the client closed its side
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
      }
    }
    std::size_t count = std::min(size, Buffered());
    const std::size_t head = std::min(count, head_left_);
    head_left_ -= head;
    // A chunked body carries its chunk sizes too; the handler checks the exact body length.
    if (body_read_ + (count - head) > kMaxBodyBytes + kChunkFramingAllowance) {
      body_overflow_ = true;
      return -1;
    }
    body_read_ += count - head;
    std::memcpy(ptr, buffer_.data() + start_, count);
    start_ += count;
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* ptr, std::size_t size) override {
    while (true) {
      if (!Wait(POLLOUT)) return -1;
      const ssize_t sent = send(socket_, ptr, size, MSG_NOSIGNAL);
      if (sent >= 0) return sent;
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = remote_ip_;
    port = remote_port_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = local_ip_;
    port = local_port_;
  }
  socket_t socket() const override { return socket_; }

 private:
  // Room for the chunk-size lines of a chunked body at the body limit.
  static constexpr std::size_t kChunkFramingAllowance = 64 * 1024;
  static constexpr auto kClosingFor = std::chrono::seconds(2);

  static std::string Address(int socket, int (*get)(int, sockaddr*, socklen_t*), int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    if (get(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
      port = 0;
      return "";
    }
    port = std::atoi(service);
    return host;
  }

  void Compact() {
    if (start_ == buffer_.size()) {
      buffer_.clear();
      start_ = 0;
    } else if (start_ > 65536) {
      buffer_.erase(0, start_);
      start_ = 0;
    }
  }

  // Waits for `events` up to the read timeout (writes wait as long), and never past the request's deadline
  // while reading. False when the time ran out or the socket failed.
  bool Wait(short events) const {
    const bool reading = events == POLLIN;
    auto until = Clock::now() + std::chrono::seconds(settings_.read_timeout_seconds);
    if (reading && deadline_ < until) until = deadline_;
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (left.count() <= 0) {
        if (reading) timed_out_ = true;
        return false;
      }
      pollfd ready{socket_, events, 0};
      const int result = poll(&ready, 1, static_cast<int>(left.count()));
      if (result > 0) return (ready.revents & (events | POLLHUP)) != 0;
      if (result < 0 && errno != EINTR) return false;
    }
  }

  int socket_;
  const ServerSettings& settings_;
  std::string remote_ip_;
  int remote_port_ = 0;
  std::string local_ip_;
  int local_port_ = 0;
  std::string buffer_;
  std::size_t start_ = 0;  // where the unused bytes of buffer_ begin
  Clock::time_point waiting_since_;
  std::size_t requests_ = 0;
  std::string raw_head_;
  std::size_t head_left_ = 0;  // bytes of the head not read yet
  std::size_t body_read_ = 0;
  Clock::time_point deadline_{};
  Clock::time_point closing_until_{};
  mutable bool timed_out_ = false;
  bool body_overflow_ = false;
  bool close_after_ = false;
};

// The connection whose request this handler thread is answering.
thread_local Connection* t_connection = nullptr;

// Answers straight on the socket, for a request that never reaches a handler thread, and
// closes the connection after it.
void AnswerAndClose(Connection& connection, int status, const char* reason,
                    std::string_view message) {
  const std::string body = json{{"error", message}}.dump();
  const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                             "\r\nContent-Type: application/json\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  // Best effort: the socket does not block, and the client may be gone.
  (void)send(connection.Socket(), answer.data(), answer.size(), MSG_NOSIGNAL);
  connection.StartClosing();
}

}  // namespace

// httplib's server with connections of our own: a connection waits in the reception, holding
// no thread, until a whole request head has arrived; then a handler thread answers it, and
// every request already buffered behind it, and hands the connection back. So idle and slow
// clients cost a socket and no thread, and a request head is never larger than the limit.
class Server::Http final : public httplib::Server {
 public:
  explicit Http(const ServerSettings& settings)
      : settings_(settings), workers_(std::max<std::size_t>(settings.threads, 1)) {
    // httplib hands each accepted socket to its task queue; taking it in is quick, so the
    // accepting thread does it itself.
    new_task_queue = [] { return new InlineTasks(); };
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe");
    reception_ = std::thread([this] { Receive(); });
  }
  ~Http() override {
    StopConnections();
    workers_.shutdown();
    close(wake_[0]);
    close(wake_[1]);
  }

  // Closes every connection and stops taking new ones; requests being answered end at once.
  void StopConnections() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
      for (Connection* active : active_) shutdown(active->Socket(), SHUT_RDWR);
    }
    Wake();
    reception_.join();
  }

 private:
  class InlineTasks final : public httplib::TaskQueue {
   public:
    void enqueue(std::function<void()> task) override { task(); }
    void shutdown() override {}
  };

  bool process_and_close_socket(socket_t socket) override {
    Park(std::make_unique<Connection>(socket, settings_));
    return true;
  }

  // Gives the connection to the reception to wait for its next request.
  void Park(std::unique_ptr<Connection> connection) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;  // the connection closes here
      arriving_.push_back(std::move(connection));
    }
    Wake();
  }

  void Wake() {
    const char byte = 1;
    (void)::write(wake_[1], &byte, 1);
  }

  // The reception's thread: waits on every parked connection, passes on those whose request
  // head is complete and closes those that went quiet, sent too much or took too long.
  void Receive() {
    std::vector<std::unique_ptr<Connection>> waiting;
    std::vector<pollfd> polled;
    const auto request_timeout = std::chrono::seconds(settings_.request_timeout_seconds);
    const auto idle_timeout = std::chrono::seconds(settings_.keep_alive_timeout_seconds);
    while (true) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;  // the waiting connections close as `waiting` goes
        for (auto& connection : arriving_) waiting.push_back(std::move(connection));
        arriving_.clear();
      }
      // Connections handed back may already hold their next request.
      polled.assign(1, pollfd{wake_[0], POLLIN, 0});
      for (const auto& connection : waiting) polled.push_back({connection->Socket(), POLLIN, 0});
      const bool ready_now =
          std::any_of(waiting.begin(), waiting.end(), [](const auto& c) { return c->HeadLength(); });
      poll(polled.data(), polled.size(), ready_now ? 0 : kReceptionTickMs);
      if (polled[0].revents & POLLIN) {
        char drain[64];
        while (::read(wake_[0], drain, sizeof drain) > 0) {
        }
      }

      const auto now = Clock::now();
      std::size_t kept = 0;
      for (std::size_t i = 0; i < waiting.size(); ++i) {
        std::unique_ptr<Connection>& connection = waiting[i];
        const short events = polled[i + 1].revents;
        if (connection->Closing()) {
          const bool open = !(events & (POLLIN | POLLHUP | POLLERR)) || connection->Drain();
          if (open && now < connection->ClosingUntil()) waiting[kept++] = std::move(connection);
          continue;
        }
        // A client may send its last request and close its side: that request is answered.
        const bool open = !(events & (POLLIN | POLLHUP | POLLERR)) || connection->Fill();
        if (connection->HeadLength() > 0) {
          Dispatch(std::move(connection));
          continue;
        }
        if (!open) continue;  // the client left: the connection closes
        if (connection->Buffered() > settings_.max_header_bytes) {
          AnswerAndClose(*connection, 431, "Request Header Fields Too Large",
                         "the request head is larger than " +
                             std::to_string(settings_.max_header_bytes) + " bytes");
          waiting[kept++] = std::move(connection);
          continue;
        }
        if (connection->Buffered() > 0 && now - connection->WaitingSince() > request_timeout) {
          AnswerAndClose(*connection, 408, "Request Timeout", "the request did not arrive in time");
          waiting[kept++] = std::move(connection);
          continue;
        }
        if (connection->Buffered() == 0 && now - connection->WaitingSince() > idle_timeout) {
          continue;  // idle too long: the connection closes
        }
        if (events & (POLLHUP | POLLERR)) continue;
        waiting[kept++] = std::move(connection);
      }
      waiting.resize(kept);
    }
  }

  void Dispatch(std::unique_ptr<Connection> connection) {
    Connection* handed = connection.release();
    ++queued_;
    workers_.enqueue([this, handed] {
      --queued_;
      Serve(std::unique_ptr<Connection>(handed));
    });
  }

  // A client that sends its next request at once gets it answered by the same thread, without
  // a trip through the reception; the thread waits for it a moment, and not at all while other
  // connections wait for a thread. False when the client closed the connection.
  bool AwaitNextRequest(Connection& connection) {
    const auto until = Clock::now() + kLingerFor;
    while (queued_.load() == 0 && connection.HeadLength() == 0 && Clock::now() < until) {
      pollfd readable{connection.Socket(), POLLIN, 0};
      if (poll(&readable, 1, 1) > 0 && !connection.Fill()) return connection.HeadLength() > 0;
    }
    return true;
  }

  // Answers the connection's buffered requests in order, then parks it or closes it.
  void Serve(std::unique_ptr<Connection> connection) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      active_.insert(connection.get());
    }
    bool keep = true;
    while (keep && connection->HeadLength() > 0) {
      connection->BeginRequest();
      const bool last = connection->Requests() + 1 >= settings_.keep_alive_max_requests;
      bool closed_by_client = false;
      t_connection = connection.get();
      const bool answered = process_request(*connection, last, closed_by_client, nullptr);
      t_connection = nullptr;
      connection->EndRequest();
      keep = answered && !closed_by_client && !last && !connection->ClosesAfter();
      if (keep && connection->HeadLength() == 0) keep = AwaitNextRequest(*connection);
    }
    {
      std::lock_guard lock(mutex_);
      active_.erase(connection.get());
    }
    if (!keep) connection->StartClosing();
    Park(std::move(connection));
  }

  // How often the reception looks at its connections' clocks when nothing happens.
  static constexpr int kReceptionTickMs = 100;
  // How long a handler thread waits for a connection's next request before parking it.
  static constexpr auto kLingerFor = std::chrono::milliseconds(10);

  const ServerSettings& settings_;
  httplib::ThreadPool workers_;
  int wake_[2] = {-1, -1};
  std::mutex mutex_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<Connection>> arriving_;
  std::set<Connection*> active_;
  std::atomic<int> queued_{0};  // connections handed to the workers and not taken yet
  std::thread reception_;
};

namespace {

// The value of the one header `name` in a raw request head, without the spaces around it;
// nothing when the head has none or several.
std::optional<std::string> RawHeaderValue(std::string_view head, std::string_view name) {
  std::optional<std::string> found;
  std::size_t line_start = head.find("\r\n");  // past the request line
  while (line_start != std::string_view::npos) {
    line_start += 2;
    const std::size_t line_end = head.find("\r\n", line_start);
    if (line_end == std::string_view::npos) break;
    const std::string_view line = head.substr(line_start, line_end - line_start);
    const std::size_t colon = line.find(':');
    if (colon == name.size() &&
        std::equal(name.begin(), name.end(), line.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      if (found) return std::nullopt;
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      found = std::string(value);
    }
    line_start = line_end;
  }
  return found;
}

bool IsSessionToken(std::string_view token) {
  return token.size() == 2 * kSessionTokenBytes &&
         std::all_of(token.begin(), token.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Whether a Content-Type names JSON ("application/json", with any parameters).
bool IsJson(std::string_view type) {
  type = type.substr(0, type.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  constexpr std::string_view kJson = "application/json";
  return type.size() == kJson.size() &&
         std::equal(type.begin(), type.end(), kJson.begin(),
                    [](char a, char b) { return std::tolower(a) == b; });
}

// Refuses a request that was not read whole: what is left of it on the connection cannot be
// told from a next request, so the connection closes after the answer.
void RefuseAndClose(httplib::Response& response, int status, std::string_view message) {
  if (t_connection) t_connection->CloseAfter();
  response.set_header("Connection", "close");
  Refuse(response, status, message);
}

}  // namespace

// Token buckets of logins, one per key (a client address or a device): each holds up to
// `burst` logins and refills at `per_minute`.
class Server::LoginLimiter {
 public:
  LoginLimiter(double per_minute, double burst) : per_second_(per_minute / 60), burst_(burst) {}

  // Takes a login from the key's bucket; when it is empty, the seconds until it holds one.
  std::optional<int> Take(const std::string& key) {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= kPruneAt) Prune(now);
    auto [found, added] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& bucket = found->second;
    Refill(bucket, now);
    if (bucket.tokens >= 1) {
      bucket.tokens -= 1;
      return std::nullopt;
    }
    const double seconds = std::ceil((1 - bucket.tokens) / per_second_);
    return static_cast<int>(std::clamp(seconds, 1.0, kLongestWaitSeconds));
  }

 private:
  struct Bucket {
    double tokens;
    Clock::time_point filled;
  };
  // Buckets are forgotten once full again (a new one starts full), so many keys cost memory
  // only while they log in.
  static constexpr std::size_t kPruneAt = 4096;
  static constexpr double kLongestWaitSeconds = 24 * 60 * 60;

  void Refill(Bucket& bucket, Clock::time_point now) const {
    const std::chrono::duration<double> passed = now - bucket.filled;
    bucket.tokens = std::min(burst_, bucket.tokens + passed.count() * per_second_);
    bucket.filled = now;
  }
  void Prune(Clock::time_point now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      Refill(it->second, now);
      it = it->second.tokens >= burst_ ? buckets_.erase(it) : std::next(it);
    }
  }

  double per_second_;
  double burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

Server::Server(Store& store, const ServerSettings& settings)
    : store_(store),
      settings_(settings),
      address_logins_(std::make_unique<LoginLimiter>(settings.address_logins_per_minute,
                                                     settings.address_login_burst)),
      device_logins_(std::make_unique<LoginLimiter>(settings.device_logins_per_minute,
                                                    settings.device_login_burst)),
      http_(std::make_unique<Http>(settings_)) {
  http_->set_socket_options([this](int socket) {
    ExclusiveListenerOptions(socket);
    listen_socket_ = socket;  // the last one offered is the one that binds
  });
  http_->set_payload_max_length(kMaxBodyBytes);
  http_->set_tcp_nodelay(true);  // small answers go out at once instead of waiting on Nagle
  http_->set_read_timeout(settings_.read_timeout_seconds, 0);
  http_->set_keep_alive_timeout(settings_.keep_alive_timeout_seconds);
  http_->set_keep_alive_max_count(settings_.keep_alive_max_requests);
  http_->set_pre_routing_handler([this](const httplib::Request& request,
                                        httplib::Response& response) {
    return Screen(request, response) ? httplib::Server::HandlerResponse::Handled
                                     : httplib::Server::HandlerResponse::Unhandled;
  });
  http_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
    Connection* connection = t_connection;
    if (connection && connection->TimedOut()) {
      RefuseAndClose(response, 408, "the request did not arrive in time");
      return;
    }
    if (connection && connection->BodyOverflow()) {
      RefuseAndClose(response, 413, "the body is too large");
      return;
    }
    if (!response.body.empty()) return;
    const char* message = response.status == 404   ? "no such route"
                          : response.status == 413 ? "the body is too large"
                                                   : "the request was refused";
    // A request httplib refused may not have been read whole.
    if (response.status != 404) {
      RefuseAndClose(response, response.status, message);
    } else {
      Refuse(response, response.status, message);
    }
  });
  http_->set_exception_handler(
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

Server::~Server() { Stop(); }

std::optional<int> Server::Bind(const std::string& host, int port, std::string& error) {
  std::optional<int> bound;
  if (port == 0) {
    if (const int any = http_->bind_to_any_port(host); any > 0) bound = any;
  } else if (http_->bind_to_port(host, port)) {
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

bool Server::Listen() { return http_->listen_after_bind(); }

void Server::Stop() {
  http_->StopConnections();
  http_->stop();
}

bool Server::Screen(const httplib::Request& request, httplib::Response& response) {
  const bool chunked = request.has_header("Transfer-Encoding");
  std::size_t length = 0;
  if (request.has_header("Content-Length")) {
    const std::string text = request.get_header_value("Content-Length");
    const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (failed != std::errc() || end != text.data() + text.size() || text.empty()) {
      RefuseAndClose(response, 400, "the Content-Length is not a number");
      return true;
    }
    if (length > kMaxBodyBytes) {
      RefuseAndClose(response, 413, "the body is too large");
      return true;
    }
  }
  const bool carries_body = chunked || length > 0;
  const bool is_login = request.method == "POST" && request.path == "/v1/login/device";
  const bool takes_body = is_login || (request.method == "PUT" && request.path == "/v1/user-data");
  if ((carries_body || takes_body) && !IsJson(request.get_header_value("Content-Type"))) {
    constexpr std::string_view kMessage = "the body must be sent as application/json";
    if (carries_body) {
      RefuseAndClose(response, 415, kMessage);
    } else {
      Refuse(response, 415, kMessage);
    }
    return true;
  }
  if (is_login) {
    if (const auto wait = address_logins_->Take(request.remote_addr)) {
      response.set_header("Retry-After", std::to_string(*wait));
      constexpr std::string_view kMessage = "too many logins from this address; try again later";
      if (carries_body) {
        RefuseAndClose(response, 429, kMessage);
      } else {
        Refuse(response, 429, kMessage);
      }
      return true;
    }
  }
  return false;
}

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
    http_->Get(path, handler_for("GET"));
    http_->Post(path, handler_for("POST"));
    http_->Put(path, handler_for("PUT"));
    http_->Patch(path, handler_for("PATCH"));
    http_->Delete(path, handler_for("DELETE"));
  }
}

std::optional<std::int64_t> Server::Authorize(const httplib::Request& request,
                                              httplib::Response& response) {
  constexpr std::string_view kScheme = "Bearer ";
  // The header as sent: httplib hands on header values percent-decoded and cut at a NUL, and a
  // token is taken only in the exact form the login gave it.
  const std::optional<std::string> header =
      t_connection ? RawHeaderValue(t_connection->RawHead(), "Authorization")
                   : std::optional<std::string>(request.get_header_value("Authorization"));
  std::optional<std::int64_t> account;
  if (header && header->starts_with(kScheme) && IsSessionToken(header->substr(kScheme.size()))) {
    account = store_.AccountOfSession(Sha256Hex(header->substr(kScheme.size())));
  }
  if (!account) {
    response.set_header("WWW-Authenticate", "Bearer");
    Refuse(response, 401, "a valid session token is required");
  }
  return account;
}

void Server::Login(const httplib::Request& request, httplib::Response& response) {
  if (request.body.size() > kMaxBodyBytes) {
    Refuse(response, 413, "the body is too large");
    return;
  }
  const auto body = ReadObject(request, response);
  if (!body) return;
  const auto device = body->find("device_id");
  if (device == body->end() || !device->is_string() ||
      device->get_ref<const std::string&>().empty() ||
      device->get_ref<const std::string&>().size() > kMaxDeviceIdLength) {
    Refuse(response, 400, "\"device_id\" must be a non-empty string of at most 256 characters");
    return;
  }
  if (const auto wait = device_logins_->Take(*device)) {
    response.set_header("Retry-After", std::to_string(*wait));
    Refuse(response, 429, "too many logins of this device; try again later");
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
  if (request.body.size() > kMaxBodyBytes) {
    Refuse(response, 413, "the body is too large");
    return;
  }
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
  try {
    store_.WriteRecords(*account, records);
  } catch (const QuotaExceeded& exceeded) {
    Refuse(response, 507, exceeded.what());
    return;
  }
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

#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace services {

// A studio-cloud process of our own on 127.0.0.1, for tests, benchmarks and local runs: started
// on a free port with the given database, stopped (and waited for) when this object goes.
class LocalCloudService {
 public:
  // The studio-cloud program: `preferred` when that file exists, else $STUDIO_CLOUD_BIN, else
  // apps/studio-cloud/studio-cloud of the build folder holding the running program's folder.
  // Empty when none exists.
  static std::string FindBinary(const std::string& preferred = "");

  // Starts `binary` and waits (at most a few seconds) for the line with its address.
  LocalCloudService(std::string binary, std::string db_path);
  ~LocalCloudService();
  LocalCloudService(const LocalCloudService&) = delete;
  LocalCloudService& operator=(const LocalCloudService&) = delete;

  bool running() const { return !url_.empty(); }
  const std::string& url() const { return url_; }      // "http://127.0.0.1:PORT"
  const std::string& error() const { return error_; }  // why it is not running

  // Runs the program once more on the same database with admin flags (for example
  // {"--link-social", "device-1"}) and returns its exit status.
  int RunAdmin(const std::vector<std::string>& flags) const;

 private:
  std::string binary_;
  std::string db_path_;
  pid_t pid_ = -1;
  int output_ = -1;  // read end of the program's stdout
  std::string url_;
  std::string error_;
};

}  // namespace services

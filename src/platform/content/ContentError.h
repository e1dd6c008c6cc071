// The error raised for broken content: it names the file, the JSON path and what is wrong. Without a file it is
// about the content folder as a whole, and its message is the problem alone.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string jsonPath, std::string problem)
        : std::runtime_error(
              file.empty() ? problem : file + ": " + (jsonPath.empty() ? std::string("/") : jsonPath) + ": " + problem),
          file_(std::move(file)),
          path_(std::move(jsonPath)),
          problem_(std::move(problem)) {}
    const std::string& file() const { return file_; }      // relative to the content folder
    const std::string& jsonPath() const { return path_; }  // "/objects/2/components/0/fields/hitInterval"
    const std::string& problem() const { return problem_; }

private:
    std::string file_, path_, problem_;
};

}  // namespace platform

// Log records gathered from every thread into memory; the logger writes each
// line in one call, so a line is never split between threads.
#pragma once

#include <mutex>
#include <streambuf>
#include <string>
#include <vector>

class LogCapture : public std::streambuf {
  public:
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t end; (end = text_.find('\n', start)) != std::string::npos; start = end + 1) {
            out.push_back(text_.substr(start, end - start));
        }
        return out;
    }
    std::string text() {
        std::lock_guard lock(mutex_);
        return text_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        text_.clear();
    }

  protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::lock_guard lock(mutex_);
        text_.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            std::lock_guard lock(mutex_);
            text_.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }

  private:
    std::mutex mutex_;
    std::string text_;
};

#pragma once
// Answers the message boxes this process shows, from a second thread, and remembers them.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bv::test {

struct SeenBox {
    std::string caption;
    std::string text;
};

class BoxAnswerer {
public:
    explicit BoxAnswerer(int button = IDOK);
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    std::vector<SeenBox> Seen() const;

private:
    void Run();
    void AnswerVisibleBoxes();

    int button_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<SeenBox> seen_;
    std::vector<HWND> answered_;
    std::thread thread_;
};

}  // namespace bv::test

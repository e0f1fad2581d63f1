#include "analysis/audio_notices.h"

#include <atomic>
#include <mutex>

namespace lv {

namespace {

std::atomic<AudioNoticeHook> noticeHook{nullptr};
std::mutex lastLock;
std::string lastText;

}  // namespace

void setAudioNoticeHook(AudioNoticeHook hook) { noticeHook.store(hook); }

void audioNotice(const std::string& text) {
    const AudioNoticeHook hook = noticeHook.load();
    if (!hook) return;
    {
        std::lock_guard<std::mutex> g(lastLock);
        if (text == lastText) return;
        lastText = text;
    }
    hook(text);
}

}  // namespace lv

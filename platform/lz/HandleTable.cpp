/*
 * Maps small integers to shared LzFile objects under one mutex. Find hands out a shared pointer,
 * so a file in use outlives its removal from the table.
 */
#include "platform/lz/HandleTable.h"

namespace platform::lz {

HandleTable& HandleTable::Instance() {
    static HandleTable table;
    return table;
}

int HandleTable::Add(std::shared_ptr<LzFile> file) {
    std::lock_guard lock(mutex_);
    if (files_.size() >= kMaxOpen) return -1;
    // The search ends because at most 255 of the 65,536 numbers are taken here. After 65,535 the
    // next number is 0.
    int handle = next_;
    while (files_.contains(handle)) handle = (handle + 1) % kHandleBound;
    next_ = (handle + 1) % kHandleBound;
    files_.emplace(handle, std::move(file));
    return handle;
}

std::shared_ptr<LzFile> HandleTable::Find(int handle) const {
    std::lock_guard lock(mutex_);
    auto it = files_.find(handle);
    return it == files_.end() ? nullptr : it->second;
}

std::shared_ptr<LzFile> HandleTable::Remove(int handle) {
    std::lock_guard lock(mutex_);
    auto it = files_.find(handle);
    if (it == files_.end()) return nullptr;
    auto file = std::move(it->second);
    files_.erase(it);
    return file;
}

// The files are handed back rather than closed here, so closing them does not hold the table's
// lock.
std::vector<std::shared_ptr<LzFile>> HandleTable::RemoveAll() {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<LzFile>> files;
    for (auto& [handle, file] : files_) files.push_back(std::move(file));
    files_.clear();
    return files;
}

}  // namespace platform::lz

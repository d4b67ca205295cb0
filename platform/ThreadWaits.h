#pragma once

namespace tolvane {

// Another thread of this program, as the system names it, so that one
// thread can ask what another is blocked in.
using ThreadTag = long;
ThreadTag CurrentThreadTag();

enum class ThreadWait {
    ToRead,    // blocked in the system for data to read only: all it meant to send is sent
    Other,     // running, writing, or waiting for anything else
    Unknown,   // the system does not tell
};

// What the thread is blocked in right now. On Linux read from the thread's
// system call and, for a poll, the descriptors it waits on; elsewhere Unknown.
ThreadWait WhatThreadWaitsFor(ThreadTag thread);

}  // namespace tolvane

// CPU time of the benchmark programs: the whole process's, the calling
// thread's and the process's main thread's (the thread that called
// MarkMainThread), in seconds, user and system time together.
#pragma once

namespace veskel::bench {

// Called on the main thread before any other thread asks for its time.
void MarkMainThread();
double MainThreadCPUSeconds();
double CurrentThreadCPUSeconds();
double ProcessCPUSeconds();

}  // namespace veskel::bench

#include "qrvagen/BackgroundTask.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

// A piece of work that throws ends that piece only: the thread goes on with the work queued
// after it, and the caller that waits for the piece (or for work after it) gets what it threw,
// once, on its own thread, as if it had done the work itself.
TEST(BackgroundTask, WhatAPieceThrowsGoesToItsWaiter) {
    BackgroundTask task;
    int done = 0;
    const uint64_t first = task.Start([&] { ++done; });
    const uint64_t failing = task.Start([] { throw std::bad_alloc(); });
    const uint64_t after = task.Start([&] { done += 10; });
    EXPECT_NO_THROW(task.WaitFor(first));
    EXPECT_THROW(task.WaitFor(after), std::bad_alloc);
    EXPECT_EQ(done, 11);
    EXPECT_NO_THROW(task.WaitFor(failing)); // handed on already
    task.Start([] { throw std::runtime_error("second"); });
    EXPECT_THROW(task.Wait(), std::runtime_error);
    EXPECT_NO_THROW(task.Wait());
}

// A caller on its way out with a failure of its own waits for the work without a second one:
// Settle drops what the work threw, and the task then serves new work as before.
TEST(BackgroundTask, SettleWaitsAndDropsTheFailure) {
    BackgroundTask task;
    int done = 0;
    task.Start([] { throw std::bad_alloc(); });
    task.Start([&] { ++done; });
    task.Settle();
    EXPECT_EQ(done, 1);
    EXPECT_NO_THROW(task.Wait());
    task.Start([&] { ++done; });
    EXPECT_NO_THROW(task.Wait());
    EXPECT_EQ(done, 2);
}

#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

namespace vernisel {

// How a long piece of work (the import, the start page, the image pages) tells its
// caller how far it has got, and how the caller asks it to stop. Every call comes from
// the thread that runs the work; an observer that shows progress elsewhere passes the
// figures on itself. The defaults do nothing and never ask to stop, so an observer
// overrides only what it needs.
class WorkObserver {
public:
    virtual ~WorkObserver() = default;

    // Before the first item: how many items (files, pages or start page lines) the work
    // has, and how many bytes it will copy where that is known (0 otherwise).
    virtual void Begin(std::uint64_t items, std::uint64_t bytes) {
        static_cast<void>(items);
        static_cast<void>(bytes);
    }
    // Item index (from 0) begins; name is the source file's name for the import and
    // empty otherwise.
    virtual void BeginItem(std::uint64_t index, std::string_view name) {
        static_cast<void>(index);
        static_cast<void>(name);
    }
    // So many more bytes have been copied; called in slices during a large copy.
    virtual void Copied(std::uint64_t bytes) { static_cast<void>(bytes); }
    // Item index is done, whatever came of it.
    virtual void EndItem(std::uint64_t index) { static_cast<void>(index); }
    // Asked between items and between the slices of a large copy. Once it answers
    // true, the work stops at the next point where nothing is left half done.
    virtual bool StopRequested() { return false; }
};

// Thrown by the start page and the image pages when the observer asked them to stop:
// the pages written before stay, and a file that was being written stays as it was.
// Not a BuildError: a stop the user asked for is not a failure to show.
class WorkCancelled : public std::exception {
public:
    const char* what() const noexcept override;
};

} // namespace vernisel

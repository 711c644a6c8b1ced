#pragma once

#include <memory>
#include <utility>

// What a request was started for. A user action (a tap) makes a cause and
// runs under its scope; every request started under it, or from the answer
// of such a request, holds the cause until it is answered. So the cause lives
// exactly as long as the action has a request out: whoever made it keeps a
// weak reference and asks expired(). Per thread; requests started on workers
// have none.
class QVMRequestCause {
public:
    using Token = std::shared_ptr<void>;

    static Token make() { return std::make_shared<int>(0); }
    static const Token& current() { return current_; }

    // Makes `cause` the current one until the scope ends.
    class Scope {
    public:
        explicit Scope(Token cause) : previous_(std::exchange(current_, std::move(cause))) {}
        ~Scope() { current_ = std::move(previous_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Token previous_;
    };

private:
    static inline thread_local Token current_;
};

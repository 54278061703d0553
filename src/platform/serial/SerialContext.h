// SerialContext: the state of one read or write: ids, pending references, scope and the first error.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/serial/FieldVisitor.h"

namespace engine {

class SerialContext {
public:
    std::string file; // label used in messages

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    void Fail(const std::string& message) {
        if (error_.empty()) error_ = message;
    }

    // Reading: every object by its full id ("instance/inner" inside template copies).
    std::map<std::string, GameObject*> ids;
    // Prefix of the template copy being read; references look here first, then outwards.
    std::string scope;
    struct Pending {
        std::string id, scope, where;
        detail::Resolver resolve;
    };
    std::vector<Pending> pending;
    GameObject* Lookup(const std::string& id, const std::string& scope) const;
    // Resolves every pending reference; false (with the error set) on a dangling one.
    bool ResolveAll();

    // Writing: the objects inside the written tree, and the prefix stripped from their ids.
    std::set<const GameObject*> inside;
    std::string writeScope;
    // Copying a live tree: references leaving it are kept by pointer ("@ext:N").
    bool copying = false;
    std::vector<GameObject*> external;

private:
    std::string error_;
};

} // namespace engine

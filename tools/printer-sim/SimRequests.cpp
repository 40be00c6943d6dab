/*
 * Turns the bytes of one request into a SimOutcome: a reply, plus an action and a delay that the
 * caller has to carry out, since nothing here sleeps or sends. Search, session open, attribute and
 * job requests are parsed, then pass through Inject, which logs them and applies queued faults,
 * and only then reach a SimPrinter. Control requests bypass Inject; they plant the faults, change
 * printer state and read the log back. SimClient carries the state between requests: attribute
 * requests need an opened session, and job data and close need an opened job. The shared SimWorld
 * is used under its mutex.
 */
#include "tools/printer-sim/SimRequests.h"

#include "tools/printer-sim/SimMeasurement.h"

namespace {

// Also finds printers marked gone. A kSimFaultLost request relies on this: it marks its printer
// gone and then still has to run on it. The pointer leads into w.printers, so it holds only while
// that vector is unchanged.
SimPrinter* FindPrinter(SimWorld& w, const std::string& name) {
    for (SimPrinter& p : w.printers)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Takes the first fault that matches the request (printer, targets it names).
bool TakeFault(SimWorld& w, const std::string& printer, const std::vector<std::string>& targets,
               SimFault& out, bool dataOnly = false) {
    // Faults are tried in the order they were queued, and at most one fires per call. Each match
    // that still has skips is counted down and passed over, so one request can lower several
    // counters and still fire a later fault. With two matching faults of skip 1 and 0, the first
    // request fires the second fault and the next request fires the first.
    for (size_t i = 0; i < w.faults.size(); ++i) {
        const SimFault& f = w.faults[i];
        // Shorten faults act on a finished value, not on a request. The two kinds of call must not
        // use up each other's faults, so each sees only its own kind.
        if ((f.kind == kSimFaultShorten) != dataOnly)
            continue;
        // A search passes an empty printer name, so only a fault that names no printer can hit it.
        if (!f.printer.empty() && f.printer != printer)
            continue;
        // A fault without a target hits whatever the request names, even when the request has no
        // targets at all.
        bool hit = f.target.empty();
        for (const std::string& t : targets)
            hit = hit || t == f.target;
        if (!hit)
            continue;
        if (f.skip > 0) {
            --w.faults[i].skip;
            continue;
        }
        out = f;
        w.faults.erase(w.faults.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

bool Gone(SimWorld& w, const std::string& printer) {
    const SimPrinter* p = FindPrinter(w, printer);
    return p && p->gone;
}

// Applies the faults that match a request; true when the request is not to run.
bool Inject(SimWorld& w, const std::string& printer, const std::vector<std::string>& targets,
            SimOutcome& out) {
    // A long-running simulator (the demo) keeps only the first requests; a test resets first.
    if (w.requests.size() < kSimMaxRequestRecords)
        w.requests.push_back({printer, targets, {}});
    else
        w.requestsDropped = true;
    // The request is already logged here, but no fault is used up on a printer that is gone.
    if (Gone(w, printer)) {
        out.action = SimAction::kDrop;
        return true;
    }
    SimFault f;
    if (!TakeFault(w, printer, targets, f))
        return false;
    switch (f.kind) {
    case kSimFaultFail:
        // A fault value of 0 would read as success, so it becomes status 1.
        out.reply = SimReply(f.value ? f.value : 1);
        return true;
    case kSimFaultDelay:
        // Returning false lets the request run as usual; the delay travels in the outcome beside
        // the real reply.
        out.delayMs = static_cast<uint32_t>(f.value);
        return false;
    case kSimFaultWithhold:
        out.action = SimAction::kWithhold;
        return true;
    case kSimFaultDrop:
        out.action = SimAction::kDrop;
        return true;
    // The gone flag outlasts this request: later ones are dropped until a kSimOpCtlRequests with
    // reset clears it.
    case kSimFaultGone:
    case kSimFaultLost:
        // The fault's printer, else the request's; a search names none: every printer goes.
        for (SimPrinter& p : w.printers)
            if (f.printer.empty() ? printer.empty() || p.name == printer : p.name == f.printer)
                p.gone = true;
        if (f.kind == kSimFaultGone) {
            out.action = SimAction::kDrop;
            return true;
        }
        // The printer took the request before it went: it runs, only its answer never comes.
        out.action = SimAction::kWithhold;
        // The handlers replace only out.reply, so the withhold action set here survives until the
        // outcome is returned.
        return false;
    default:
        return false;
    }
}

// Each value goes out as name, member and type, then a payload whose layout the reader picks by
// the type. Any type not tested for is written as a list of blocks, so a new type needs its own
// branch here and in the reader.
void WriteValues(SimWriter& w, const std::vector<SimValue>& values) {
    w.U32(static_cast<uint32_t>(values.size()));
    for (const SimValue& v : values) {
        w.Str(v.name).Str(v.member).I32(v.type);
        if (v.type == kSimTypeSInt32) {
            w.I32(v.number);
        } else if (v.type == kSimTypeData) {
            w.Bytes(v.data);
        } else if (v.type == kSimTypeSInt32Array) {
            w.U32(static_cast<uint32_t>(v.numbers.size()));
            for (int32_t n : v.numbers)
                w.I32(n);
        } else {
            w.U32(static_cast<uint32_t>(v.blocks.size()));
            for (const auto& b : v.blocks)
                w.Bytes(b);
        }
    }
}

} // namespace

SimOutcome SimHandleRequest(SimWorld& w, SimClient& c, const std::vector<uint8_t>& body) {
    SimOutcome out;
    SimReader r(body);
    const uint8_t op = r.U8();
    std::lock_guard<std::mutex> guard(w.mutex);
    // The client operations check their fields before calling Inject, so a malformed request is
    // neither logged nor uses up a fault. Keep that order when adding an operation.
    auto malformed = [&]() {
        out.reply = SimReply(kSimErrMalformed);
        return out;
    };
    switch (op) {
    case kSimOpSearch: {
        const std::string port = r.Str();
        const std::vector<uint8_t> address = r.Bytes();
        const uint32_t count = r.U32();
        std::vector<std::string> keys;
        // The count comes from the message. Testing r.Ok() on each pass ends the loop at the first
        // failed read, so a huge count cannot keep it running over a short body.
        for (uint32_t i = 0; i < count && r.Ok(); ++i)
            keys.push_back(r.Str());
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        if (Inject(w, "", {SIM_TARGET_SEARCH}, out))
            return out;
        std::vector<std::string> found;
        for (const SimPrinter& p : w.printers) {
            if (p.gone || p.port != port || p.addressBytes != address)
                continue;
            // No keys means every printer at this port and address. Otherwise one key is enough,
            // and it must equal the whole model or begin the name: "AB" finds a printer named
            // "AB-1", but not one whose model is "AB-1" and whose name starts differently.
            bool match = keys.empty();
            for (const std::string& k : keys)
                match = match || p.model == k || p.name.compare(0, k.size(), k) == 0;
            if (match)
                found.push_back(p.name);
        }
        out.reply.U32(static_cast<uint32_t>(found.size()));
        for (const std::string& name : found)
            out.reply.Str(name);
        return out;
    }
    case kSimOpOpenSession: {
        const std::string name = r.Str();
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        if (Inject(w, name, {SIM_TARGET_OPEN_SESSION}, out))
            return out;
        if (!FindPrinter(w, name)) {
            out.reply = SimReply(kSimErrNoPrinter);
            return out;
        }
        // The session is kept as a name and looked up again by each request. A failed open returns
        // earlier and leaves the previous session in place.
        c.session = name;
        return out;
    }
    case kSimOpCloseSession:
        // Closing is not logged and takes no fault. The session is cleared even when the answer is
        // dropped.
        if (Gone(w, c.session))
            out.action = SimAction::kDrop;
        c.session.clear();
        return out;
    case kSimOpGetInfo:
    case kSimOpSetInfo:
    case kSimOpControl: {
        std::vector<SimItem> items;
        std::vector<std::string> targets;
        const uint32_t count = r.U32();
        for (uint32_t i = 0; i < count && r.Ok(); ++i) {
            SimItem item;
            item.kind = r.U8();
            item.name = r.Str();
            item.member = r.Str();
            item.value = r.I32();
            // The attribute name and its member are both targets, so a fault can be aimed at
            // either. The whole request still takes at most one fault, however many items it has.
            targets.push_back(item.name);
            if (!item.member.empty())
                targets.push_back(item.member);
            items.push_back(item);
        }
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        SimPrinter* p = FindPrinter(w, c.session);
        if (!p) {
            out.reply = SimReply(kSimErrNoSession);
            return out;
        }
        if (Inject(w, p->name, targets, out))
            return out;
        std::vector<SimValue> values;
        const int32_t status = p->Answer(op, items, values);
        if (status != 0) {
            out.reply = SimReply(status);
            return out;
        }
        for (SimValue& v : values) {
            if (v.type != kSimTypeData)
                continue;
            // While requestsDropped is false, the last record is the one Inject just added for
            // this request, as the lock is still held. Once records are dropped, it would belong
            // to an older request. The size noted is the one before any shortening.
            if (!w.requestsDropped)
                w.requests.back().blocks.push_back({v.name, static_cast<uint32_t>(v.data.size())});
            SimFault f;
            // Each data value can take one shorten fault, which is used up even if the value is
            // already short enough. A fault value of 100 cuts a 327-byte block to its first 100
            // bytes. A negative one becomes a huge size_t and cuts nothing.
            if (TakeFault(w, p->name, {v.name, v.member}, f, true) &&
                static_cast<size_t>(f.value) < v.data.size())
                v.data.resize(static_cast<size_t>(f.value));
        }
        WriteValues(out.reply, values);
        return out;
    }
    case kSimOpJobOpen: {
        const std::string name = r.Str();
        const std::string client = r.Str();
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        if (Inject(w, name, {SIM_TARGET_JOB_OPEN}, out))
            return out;
        if (!FindPrinter(w, name)) {
            out.reply = SimReply(kSimErrNoPrinter);
            return out;
        }
        // Opening a job discards whatever an unclosed earlier job on this connection had gathered.
        c.job = name;
        c.jobClient = client;
        c.jobData.clear();
        return out;
    }
    case kSimOpJobData: {
        r.U8(); // last-piece flag: the job ends with its close
        const std::vector<uint8_t> data = r.Bytes();
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        SimPrinter* p = FindPrinter(w, c.job);
        if (!p) {
            out.reply = SimReply(kSimErrNoSession);
            return out;
        }
        if (Inject(w, p->name, {SIM_TARGET_JOB_DATA}, out))
            return out;
        size_t accepted = data.size();
        // Bytes beyond the limit are not kept; the reply tells the client how many were taken, so
        // it can send the rest again. With acceptPerSend at 1000, a piece of 4096 bytes is
        // answered with 1000.
        if (p->acceptPerSend && accepted > p->acceptPerSend)
            accepted = p->acceptPerSend;
        // Only the accepted part counts towards the limit. A refused piece adds nothing, and the
        // job stays open with what it had.
        if (c.jobData.size() + accepted > kSimMaxJobSize) {
            out.reply = SimReply(kSimErrTooLarge);
            return out;
        }
        c.jobData.insert(c.jobData.end(), data.begin(),
                         data.begin() + static_cast<std::ptrdiff_t>(accepted));
        out.reply.U32(static_cast<uint32_t>(accepted));
        return out;
    }
    case kSimOpJobClose: {
        SimPrinter* p = FindPrinter(w, c.job);
        if (!p) {
            out.reply = SimReply(kSimErrNoSession);
            return out;
        }
        if (Inject(w, p->name, {SIM_TARGET_JOB_CLOSE}, out))
            return out;
        // This runs only when Inject lets the close through. After a failed or dropped close the
        // job and its data are still here, so the client can close it again.
        p->TakeJob(c.jobClient, std::move(c.jobData));
        c.job.clear();
        c.jobData.clear();
        return out;
    }
    default:
        break;
    }

    // Control requests: all name a printer first (the fault may name none).
    const std::string name = r.Str();
    // The pointer may be null. Queueing a fault, reading the log and saving the state work without
    // a printer, so the check for one comes after them.
    SimPrinter* p = FindPrinter(w, name);
    if (op == kSimOpCtlFault) {
        SimFault f;
        f.printer = name;
        f.target = r.Str();
        f.kind = r.U8();
        f.value = r.I32();
        // The skip count is an optional last field; a request that ends before it leaves the
        // default.
        if (r.Ok() && !r.AtEnd())
            f.skip = r.U32();
        if (!r.Ok() || !r.AtEnd() || f.kind < kSimFaultFail || f.kind > kSimFaultLost)
            return malformed();
        w.faults.push_back(f);
        return out;
    }
    if (op == kSimOpCtlRequests) {
        const uint8_t reset = r.U8();
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        std::vector<const SimRequestRecord*> shown;
        // Records without a printer, such as searches, are shown whichever printer is asked for.
        for (const SimRequestRecord& q : w.requests)
            if (name.empty() || q.printer.empty() || q.printer == name)
                shown.push_back(&q);
        if (w.requestsDropped) // the log is not whole: said, the first requests still follow
            out.reply = SimReply(kSimErrTooLarge);
        // The first number counts all faults still queued, for any printer, so a test can see
        // whether those it planted have fired.
        out.reply.U32(static_cast<uint32_t>(w.faults.size()))
            .U32(static_cast<uint32_t>(shown.size()));
        for (const SimRequestRecord* q : shown) {
            out.reply.U32(static_cast<uint32_t>(q->targets.size()));
            for (const std::string& t : q->targets)
                out.reply.Str(t);
            out.reply.U32(static_cast<uint32_t>(q->blocks.size()));
            for (const auto& b : q->blocks)
                out.reply.Str(b.first).U32(b.second);
        }
        // Reset covers the whole world even when a printer was named. It must follow the reply,
        // because shown points into w.requests and clearing that would leave the pointers
        // dangling.
        if (reset) {
            w.requests.clear();
            w.requestsDropped = false;
            w.faults.clear();
            for (SimPrinter& p : w.printers)
                p.gone = false;
        }
        return out;
    }
    if (op == kSimOpCtlSave) {
        // The callback runs with w.mutex held, and that mutex is not recursive, so it must not
        // lock it again. A callback that is not set is answered like a failed save.
        if (!w.saveState || !w.saveState())
            out.reply = SimReply(kSimErrBadAttribute);
        return out;
    }
    if (op < kSimOpCtlSetInt || op > kSimOpCtlSave) {
        out.reply = SimReply(kSimErrUnknownOp);
        return out;
    }
    if (!r.Ok())
        return malformed();
    if (!p) {
        out.reply = SimReply(kSimErrNoPrinter);
        return out;
    }
    switch (op) {
    case kSimOpCtlSetInt: {
        const std::string attribute = r.Str();
        const int32_t value = r.I32();
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        if (attribute == "sim.JobPolls")
            p->jobPolls = value;
        else if (attribute == "sim.JobStatus")
            p->jobStatus = value;
        else if (attribute == "sim.JobReason")
            p->jobReason = value;
        else if (attribute == "sim.MitVersionDelay")
            p->mitVersionDelay = value;
        else if (attribute == "sim.JobCountExtra")
            p->jobCountExtra = value;
        else if (attribute != "sim.MeasurementChannels" && attribute != "sim.ChartMode")
            p->ints[attribute] = value;
        // These two choose what the measurement blocks are built from, so a change to either
        // rebuilds the blocks at once. The test above keeps them out of ints.
        if (attribute == "sim.MeasurementChannels" || attribute == "sim.ChartMode") {
            (attribute == "sim.ChartMode" ? p->chartMode : p->modelChannels) = value;
            ApplyModelMeasurements(*p);
        }
        return out;
    }
    case kSimOpCtlSetData: {
        const std::string attribute = r.Str();
        const std::vector<uint8_t> data = r.Bytes();
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        if (attribute == "sim.Operations") {
            if (!ParseOperationScripts(std::string(data.begin(), data.end()), p->operationScripts))
                out.reply = SimReply(kSimErrBadAttribute);
            // The next operation starts from the first script, also when the text was malformed
            // and the old scripts stayed.
            p->nextScript = 0;
            return out;
        }
        p->data[attribute] = data;
        return out;
    }
    case kSimOpCtlAcceptPerSend:
        p->acceptPerSend = r.U32();
        return r.Ok() && r.AtEnd() ? out : malformed();
    case kSimOpCtlDumpMit:
        if (!r.AtEnd())
            return malformed();
        out.reply.Bytes(p->mit);
        return out;
    case kSimOpCtlSaveMit:
        if (!r.AtEnd())
            return malformed();
        if (p->mitFile.empty() || !w.saveMit || !w.saveMit(*p))
            out.reply = SimReply(kSimErrBadAttribute);
        return out;
    case kSimOpCtlJob: {
        const uint32_t index = r.U32();
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        // The error still carries the number of jobs received, so a caller can learn the count by
        // asking for an index that is too high. Indexes start at 0.
        if (index >= p->received.size()) {
            out.reply = SimReply(kSimErrBadAttribute);
            out.reply.U32(static_cast<uint32_t>(p->received.size()));
            return out;
        }
        const SimJob& job = p->received[index];
        out.reply.U32(static_cast<uint32_t>(p->received.size())).Str(job.client);
        // A reply stays within its bound: a huge job is reported by its first bytes.
        const size_t shown =
            job.data.size() < kSimMaxFrame / 2 ? job.data.size() : kSimMaxFrame / 2;
        out.reply.Bytes(job.data.data(), shown);
        return out;
    }
    case kSimOpCtlGetInt: {
        const std::string attribute = r.Str();
        if (!r.Ok() || !r.AtEnd())
            return malformed();
        // A written value wins over the one in ints: with 3 in ints and 5 in written, the answer
        // is 5. The count test before reading ints keeps the lookup from adding an unknown
        // attribute.
        auto it = p->written.find(attribute);
        if (it != p->written.end())
            out.reply.I32(it->second);
        else if (p->ints.count(attribute))
            out.reply.I32(p->ints[attribute]);
        else
            out.reply = SimReply(kSimErrBadAttribute);
        return out;
    }
    default:
        out.reply = SimReply(kSimErrUnknownOp);
        return out;
    }
}

/*
 * Registers, removes and queries scheduled tasks through COM. Each public request opens COM,
 * connects to the service and finds the program's folder. Before changing an existing task it
 * reads that task's XML to decide whose it is. Nothing is kept between requests, and failures come
 * back as an answer with the system's error text. ComScope is declared first in each request so
 * that it is destroyed last, after the interface pointers are released.
 */
#include "shell/task_scheduler.h"

#include <oleauto.h>
#include <taskschd.h>

#include "base/backup_schedule.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace bv {

namespace {

// The full path is for opening the folder. Creating and deleting it go through the root with the
// bare name, so the two spellings must change together.
constexpr wchar_t kFolder[] = L"\\Brimvault";

// A BSTR for the length of one call.
class Bstr {
public:
    // The length is passed explicitly, so the copy does not depend on a terminating null.
    explicit Bstr(const std::wstring& text) : value_(SysAllocStringLen(text.data(), UINT(text.size()))) {}
    Bstr() = default;
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(value_); }
    BSTR get() const { return value_; }
    // Frees the old string before lending out the address, because a callee overwrites an out
    // parameter without releasing what it held.
    BSTR* put() {
        SysFreeString(value_);
        value_ = nullptr;
        return &value_;
    }

private:
    BSTR value_ = nullptr;
};

// COM on this thread for the life of one request.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        // S_FALSE, meaning COM was already initialized on this thread, also counts as success and
        // needs its own CoUninitialize. A failure, such as a different threading model already in
        // place, must not be balanced.
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

TaskResult Failure(TaskAnswer answer, HRESULT hr) { return {answer, ErrorText(DWORD(hr))}; }

// Either code means absence, which callers treat as an ordinary answer. ERROR_FILE_NOT_FOUND is 2,
// so its HRESULT is 0x80070002.
bool IsMissing(HRESULT hr) {
    return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

HRESULT Connect(UniqueCom<ITaskService>& service) {
    HRESULT hr = CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                  reinterpret_cast<void**>(service.put()));
    if (FAILED(hr)) return hr;
    // Empty variants for server, user, domain and password select the local machine and the
    // current user.
    VARIANT empty;
    VariantInit(&empty);
    return service.get()->Connect(empty, empty, empty, empty);
}

// The task's definition as the Task Scheduler keeps it.
bool MadeByUs(IRegisteredTask* task) {
    // XML that cannot be read counts as not ours, so the task is then touched only with the
    // caller's explicit consent.
    Bstr xml;
    if (FAILED(task->get_Xml(xml.put())) || !xml.get()) return false;
    return IsOwnTaskDefinition(Narrow(std::wstring_view(xml.get(), SysStringLen(xml.get()))));
}

// True when the folder holds no task and no folder.
bool FolderEmpty(ITaskFolder* folder) {
    UniqueCom<IRegisteredTaskCollection> tasks;
    UniqueCom<ITaskFolderCollection> folders;
    // A count that cannot be read makes the folder count as not empty, so it is kept. Hidden tasks
    // are asked for too, or a folder holding only those would look empty.
    LONG taskCount = 1, folderCount = 1;
    if (FAILED(folder->GetTasks(TASK_ENUM_HIDDEN, tasks.put())) || FAILED(tasks.get()->get_Count(&taskCount))) return false;
    if (FAILED(folder->GetFolders(0, folders.put())) || FAILED(folders.get()->get_Count(&folderCount))) return false;
    return taskCount == 0 && folderCount == 0;
}

// Tidying up only: a failure is ignored and does not change the caller's result.
void RemoveFolderIfEmpty(ITaskService* service) {
    UniqueCom<ITaskFolder> folder, root;
    if (FAILED(service->GetFolder(Bstr(kFolder).get(), folder.put()))) return;
    if (!FolderEmpty(folder.get())) return;
    if (SUCCEEDED(service->GetFolder(Bstr(L"\\").get(), root.put()))) root.get()->DeleteFolder(Bstr(L"Brimvault").get(), 0);
}

}  // namespace

// The token gives the account with its domain. If any step of that fails, the bare user name is
// returned, and an empty string if that fails too.
std::string CurrentUserId() {
    UniqueHandle token;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        // The structure is followed by the SID it points to. On 64-bit that is 16 bytes plus at
        // most 68, well within 512, and the alignment makes the cast below valid.
        alignas(TOKEN_USER) unsigned char buffer[512];
        DWORD size = 0;
        wchar_t name[256] = {}, domain[256] = {};
        DWORD nameSize = 256, domainSize = 256;
        SID_NAME_USE use;
        if (GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size) &&
            LookupAccountSidW(nullptr, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, name, &nameSize, domain,
                              &domainSize, &use))
            return Narrow(domain) + "\\" + Narrow(name);
    }
    wchar_t name[256] = {};
    DWORD size = 256;
    return GetUserNameW(name, &size) ? Narrow(name) : std::string();
}

TaskResult RegisterBackupTask(const std::string& name, const std::string& xml, bool replaceOthers) {
    ComScope com;
    UniqueCom<ITaskService> service;
    if (HRESULT hr = Connect(service); FAILED(hr)) return Failure(TaskAnswer::Unavailable, hr);

    UniqueCom<ITaskFolder> folder;
    // Remembers whether this call created the folder, so a failed registration does not remove one
    // that was there before.
    bool madeFolder = false;
    HRESULT hr = service.get()->GetFolder(Bstr(kFolder).get(), folder.put());
    if (IsMissing(hr)) {
        UniqueCom<ITaskFolder> root;
        hr = service.get()->GetFolder(Bstr(L"\\").get(), root.put());
        if (SUCCEEDED(hr)) {
            VARIANT noSecurity;
            VariantInit(&noSecurity);
            hr = root.get()->CreateFolder(Bstr(L"Brimvault").get(), noSecurity, folder.put());
            madeFolder = SUCCEEDED(hr);
        }
    }
    if (FAILED(hr)) return Failure(TaskAnswer::Refused, hr);

    const Bstr taskName(Widen(name));
    // A task this program made is updated without asking; replaceOthers matters only for a task
    // whose XML is not recognized.
    UniqueCom<IRegisteredTask> existing;
    if (SUCCEEDED(folder.get()->GetTask(taskName.get(), existing.put())) && existing &&
        !MadeByUs(existing.get()) && !replaceOthers)
        return {TaskAnswer::NotOurs, {}};

    VARIANT empty;
    VariantInit(&empty);
    // With the interactive token no password is stored, and the task runs only while the user is
    // logged on.
    UniqueCom<IRegisteredTask> registered;
    hr = folder.get()->RegisterTask(taskName.get(), Bstr(Widen(xml)).get(), TASK_CREATE_OR_UPDATE, empty, empty,
                                    TASK_LOGON_INTERACTIVE_TOKEN, empty, registered.put());
    if (FAILED(hr)) {
        if (madeFolder) RemoveFolderIfEmpty(service.get());
        return Failure(TaskAnswer::Refused, hr);
    }
    return {};
}

TaskResult RemoveBackupTask(const std::string& name, bool removeOthers) {
    ComScope com;
    UniqueCom<ITaskService> service;
    if (HRESULT hr = Connect(service); FAILED(hr)) return Failure(TaskAnswer::Unavailable, hr);
    UniqueCom<ITaskFolder> folder;
    HRESULT hr = service.get()->GetFolder(Bstr(kFolder).get(), folder.put());
    // A missing folder means the task is missing too, so both cases give the same answer and no
    // error text.
    if (IsMissing(hr)) return {TaskAnswer::NotThere, {}};
    if (FAILED(hr)) return Failure(TaskAnswer::Refused, hr);
    const Bstr taskName(Widen(name));
    UniqueCom<IRegisteredTask> existing;
    hr = folder.get()->GetTask(taskName.get(), existing.put());
    if (IsMissing(hr)) return {TaskAnswer::NotThere, {}};
    if (FAILED(hr)) return Failure(TaskAnswer::Refused, hr);
    if (!MadeByUs(existing.get()) && !removeOthers) return {TaskAnswer::NotOurs, {}};
    // The references to the task, and below to the folder, are dropped before the thing they refer
    // to is deleted.
    existing.reset();
    hr = folder.get()->DeleteTask(taskName.get(), 0);
    if (FAILED(hr)) return Failure(TaskAnswer::Refused, hr);
    folder.reset();
    RemoveFolderIfEmpty(service.get());
    return {};
}

TaskResult QueryBackupTask(const std::string& name, TaskState& state) {
    // Cleared first, so a reused state carries nothing over when the function returns early.
    state = TaskState{};
    ComScope com;
    UniqueCom<ITaskService> service;
    if (HRESULT hr = Connect(service); FAILED(hr)) return Failure(TaskAnswer::Unavailable, hr);
    UniqueCom<ITaskFolder> folder;
    HRESULT hr = service.get()->GetFolder(Bstr(kFolder).get(), folder.put());
    // Unlike removal, a query treats absence as a successful answer: Done, with exists left false.
    if (IsMissing(hr)) return {};
    if (FAILED(hr)) return Failure(TaskAnswer::Refused, hr);
    UniqueCom<IRegisteredTask> task;
    hr = folder.get()->GetTask(Bstr(Widen(name)).get(), task.put());
    if (IsMissing(hr)) return {};
    if (FAILED(hr)) return Failure(TaskAnswer::Refused, hr);
    state.exists = true;
    state.ours = MadeByUs(task.get());
    // A DATE counts days with fractions from 30 December 1899, so 1.5 is noon on the 31st. Zero is
    // taken as no next run.
    DATE next = 0;
    SYSTEMTIME time{};
    // A task without a next run (a logon trigger, or a scheduler that does not say) gives none.
    if (SUCCEEDED(task.get()->get_NextRunTime(&next)) && next > 0 && VariantTimeToSystemTime(next, &time))
        state.nextRun = time;
    return {};
}

}  // namespace bv

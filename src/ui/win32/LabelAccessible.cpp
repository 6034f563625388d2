#include "ui/win32/LabelAccessible.h"

#include <oleacc.h>

#include <atomic>
#include <utility>

#include "host/win32/AnsiText.h"

namespace ui {

namespace {

// The interfaces' ids as the compiler knows them from their declarations. The import library of
// oleacc also has a symbol IID_IAccessible, a jump into the DLL rather than the id, which a link
// may pick up in place of the id; a system given its bytes finds no such interface.
const IID kAccessibleId = __uuidof(IAccessible);
const IID kDispatchId = __uuidof(IDispatch);
const IID kUnknownId = __uuidof(IUnknown);
const IID kOleWindowId = __uuidof(IOleWindow);

bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// A focusable text label as a screen reader hears it: its own name and description, the role of a
// text label, and everything else (its state, place on the screen, parent) from the system's own
// object of the label.
class LabelAccessible final : public IAccessible, public IOleWindow {
public:
    // Takes over the reference to `standard`.
    LabelAccessible(HWND label, IAccessible* standard, std::weak_ptr<const AccessibleTexts> texts)
        : m_label(label), m_standard(standard), m_texts(std::move(texts)) {}
    ~LabelAccessible() { m_standard->Release(); }
    LabelAccessible(const LabelAccessible&) = delete;
    LabelAccessible& operator=(const LabelAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == kUnknownId || iid == kDispatchId || iid == kAccessibleId) {
            *object = static_cast<IAccessible*>(this);
        } else if (iid == kOleWindowId) {
            // Through which a reader finds the label's window from its object.
            *object = static_cast<IOleWindow*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_references;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // IDispatch: readers call the accessible methods directly; no type information is offered.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible: the label's own name and description, the rest as the system has it.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return IsSelf(child) ? Text(&AccessibleTexts::Name, name)
                             : m_standard->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return IsSelf(child) ? Text(&AccessibleTexts::Description, description)
                             : m_standard->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return m_standard->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return m_standard->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return m_standard->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return m_standard->get_accValue(child, value);
    }
    // A text label, as the system names a STATIC, on every system: some give a label they do
    // not know the role of a window's client area.
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!IsSelf(child) || role == nullptr) {
            return m_standard->get_accRole(child, role);
        }
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_STATICTEXT;
        return S_OK;
    }
    // The system's state (focused, invisible...), and a label that takes the keyboard focus says
    // so, which the system does not know of a STATIC.
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const HRESULT result = m_standard->get_accState(child, state);
        if (SUCCEEDED(result) && IsSelf(child) && state->vt == VT_I4) {
            state->lVal |= STATE_SYSTEM_FOCUSABLE;
        }
        return result;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return m_standard->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return m_standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return m_standard->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return m_standard->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return m_standard->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return m_standard->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return m_standard->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return m_standard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return m_standard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return m_standard->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return m_standard->accDoDefaultAction(child);
    }
    // The names are the window's to give, not a reader's to change.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return m_standard->put_accValue(child, value);
    }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        if (window == nullptr) {
            return E_POINTER;
        }
        *window = m_label;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

private:
    // One of the label's texts as it stands now, as a new string for the caller to free.
    HRESULT Text(std::string AccessibleTexts::*which, BSTR* text) const {
        if (text == nullptr) {
            return E_POINTER;
        }
        *text = nullptr;
        // A reader may keep the object after the window is gone; it then hears that the object
        // has left, as for any window that closed.
        const auto texts = m_texts.lock();
        if (!texts) {
            return RPC_E_DISCONNECTED;
        }
        const std::string& bytes = (*texts).*which;
        if (bytes.empty()) {
            return S_FALSE;  // as the system answers for a text that is not there
        }
        const std::wstring wide = host::WideFromAnsi(bytes);
        *text = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        return *text != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    HWND m_label;
    IAccessible* m_standard;
    std::weak_ptr<const AccessibleTexts> m_texts;
    std::atomic<ULONG> m_references{1};
};

}  // namespace

LRESULT AnswerAccessibleObject(HWND label, WPARAM wParam,
                               std::weak_ptr<const AccessibleTexts> texts) {
    IAccessible* standard = nullptr;
    if (FAILED(::CreateStdAccessibleObject(label, OBJID_CLIENT, kAccessibleId,
                                           reinterpret_cast<void**>(&standard)))) {
        return 0;
    }
    auto* object = new LabelAccessible(label, standard, std::move(texts));
    const LRESULT result =
        ::LresultFromObject(kAccessibleId, wParam, static_cast<IAccessible*>(object));
    // The answer holds a reference of its own until the reader takes the object.
    object->Release();
    return result > 0 ? result : 0;
}

}  // namespace ui

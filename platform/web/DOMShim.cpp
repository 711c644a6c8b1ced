/*
 * Gives a script context a minimal browser page. kShim is a JavaScript function expression that
 * install evaluates and then calls with the global object, the page URL, title and user agent, and
 * an object of native functions built by hookObject. The shim makes the global object and a stub
 * document into event targets and adds Event, CustomEvent, location, navigator and dialog
 * functions. It forwards title, cookie, navigation, dialog and error traffic to the DOMHooks. The
 * page is then driven through dispatchDocumentEvent, dispatchWindowEvent and setReadyState, which
 * need install to have run first in the same context.
 */
#include "platform/web/DOMShim.h"

#include <nlohmann/json.hpp>

#include "platform/web/ScriptContext.h"

namespace web {

namespace {

// Installed once per page; `native` carries the view's hooks.
constexpr const char* kShim = R"JS(
(function (global, pageURL, pageTitle, userAgent, native) {
  'use strict';
  function hidden(object, name, value) {
    Object.defineProperty(object, name, { value: value, writable: true, configurable: true, enumerable: false });
  }
  function report(error) { native.reportError(String(error && error.stack ? error + '\n' + error.stack : error)); }

  function Event(type, init) {
    this.type = String(type);
    this.bubbles = !!(init && init.bubbles);
    this.cancelable = !!(init && init.cancelable);
    this.defaultPrevented = false;
    this.target = null;
    this.currentTarget = null;
    this.timeStamp = Date.now();
    hidden(this, '_stop', false);
    hidden(this, '_stopNow', false);
  }
  Event.prototype.initEvent = function (type, bubbles, cancelable) {
    this.type = String(type);
    this.bubbles = !!bubbles;
    this.cancelable = !!cancelable;
  };
  Event.prototype.preventDefault = function () { if (this.cancelable) this.defaultPrevented = true; };
  Event.prototype.stopPropagation = function () { this._stop = true; };
  Event.prototype.stopImmediatePropagation = function () { this._stop = true; this._stopNow = true; };
  function CustomEvent(type, init) {
    Event.call(this, type, init);
    this.detail = init && init.detail !== undefined ? init.detail : null;
  }
  CustomEvent.prototype = Object.create(Event.prototype);
  CustomEvent.prototype.constructor = CustomEvent;
  CustomEvent.prototype.initCustomEvent = function (type, bubbles, cancelable, detail) {
    this.initEvent(type, bubbles, cancelable);
    this.detail = detail;
  };

  var targetMethods = {
    addEventListener: function (type, listener, options) {
      if (!listener) return;
      var map = this._listeners, list = map[type] || (map[type] = []);
      for (var i = 0; i < list.length; i++) if (list[i].fn === listener) return;
      list.push({ fn: listener, once: !!(options && typeof options === 'object' && options.once) });
    },
    removeEventListener: function (type, listener) {
      var list = this._listeners[type];
      if (!list) return;
      for (var i = 0; i < list.length; i++) if (list[i].fn === listener) { list.splice(i, 1); return; }
    },
    dispatchEvent: function (event) {
      if (!event || typeof event.type !== 'string') throw new TypeError('dispatchEvent needs an event');
      event.target = this;
      fire(this, event);
      if (event.bubbles && !event._stop && this !== global) fire(global, event);
      event.currentTarget = null;
      return !event.defaultPrevented;
    }
  };
  function fire(target, event) {
    event.currentTarget = target;
    var list = (target._listeners[event.type] || []).slice();
    for (var i = 0; i < list.length && !event._stopNow; i++) {
      var entry = list[i];
      if (entry.once) target.removeEventListener(event.type, entry.fn);
      try {
        if (typeof entry.fn === 'function') entry.fn.call(target, event);
        else if (typeof entry.fn.handleEvent === 'function') entry.fn.handleEvent(event);
      } catch (e) { report(e); }
    }
    var handler = target['on' + event.type];
    if (typeof handler === 'function' && !event._stopNow) {
      try { handler.call(target, event); } catch (e) { report(e); }
    }
  }
  function makeTarget(object) {
    hidden(object, '_listeners', {});
    for (var name in targetMethods) hidden(object, name, targetMethods[name]);
    return object;
  }

  function makeElement(tagName) {
    var element = makeTarget({
      tagName: String(tagName).toUpperCase(), nodeName: String(tagName).toUpperCase(),
      style: {}, children: [], childNodes: [], innerHTML: '', textContent: '', className: '', id: ''
    });
    var attributes = {};
    element.setAttribute = function (n, v) { attributes[n] = String(v); };
    element.getAttribute = function (n) { return attributes.hasOwnProperty(n) ? attributes[n] : null; };
    element.removeAttribute = function (n) { delete attributes[n]; };
    element.appendChild = function (c) { this.children.push(c); this.childNodes.push(c); return c; };
    element.removeChild = function (c) { return c; };
    element.insertBefore = function (c) { return this.appendChild(c); };
    element.getElementsByTagName = function () { return []; };
    element.querySelector = function () { return null; };
    element.querySelectorAll = function () { return []; };
    element.click = function () { this.dispatchEvent(new Event('click', { bubbles: true })); };
    return element;
  }

  var parts = /^([a-z][a-z0-9+.-]*:)(?:\/\/([^\/?#:]*)(?::(\d+))?)?([^?#]*)(\?[^#]*)?(#.*)?$/i;
  function piece(index) {
    var m = parts.exec(pageURL);
    return m ? (m[index] || '') : '';
  }
  var location = {};
  Object.defineProperty(location, 'href', {
    get: function () { return pageURL; },
    set: function (url) { native.navigate(String(url)); }, enumerable: true
  });
  [['protocol', 1], ['hostname', 2], ['port', 3], ['pathname', 4], ['search', 5], ['hash', 6]].forEach(function (p) {
    Object.defineProperty(location, p[0], { get: function () { return piece(p[1]); }, enumerable: true });
  });
  Object.defineProperty(location, 'host', {
    get: function () { return piece(2) + (piece(3) ? ':' + piece(3) : ''); }, enumerable: true
  });
  Object.defineProperty(location, 'origin', {
    get: function () { return piece(1) + '//' + this.host; }, enumerable: true
  });
  location.assign = function (url) { native.navigate(String(url)); };
  location.replace = location.assign;
  location.reload = function () { native.navigate(pageURL); };
  location.toString = function () { return pageURL; };

  var title = String(pageTitle), readyState = 'loading';
  var document = makeTarget({});
  Object.defineProperty(document, 'title', {
    get: function () { return title; },
    set: function (value) {
      value = String(value);
      if (value === title) return;
      title = value;
      native.titleChanged(value);
    }, enumerable: true
  });
  Object.defineProperty(document, 'readyState', { get: function () { return readyState; }, enumerable: true });
  Object.defineProperty(document, 'URL', { get: function () { return pageURL; }, enumerable: true });
  Object.defineProperty(document, 'location', { get: function () { return location; }, enumerable: true });
  Object.defineProperty(document, 'cookie', {
    get: function () { return native.cookies(); },
    set: function (value) { native.setCookie(String(value)); }, enumerable: true
  });
  document.documentElement = makeElement('html');
  document.head = makeElement('head');
  document.body = makeElement('body');
  document.createEvent = function () { return new Event(''); };
  document.createElement = makeElement;
  document.getElementById = function () { return null; };
  document.getElementsByTagName = function () { return []; };
  document.getElementsByClassName = function () { return []; };
  document.querySelector = function () { return null; };
  document.querySelectorAll = function () { return []; };

  makeTarget(global);
  hidden(global, '__harvestSetReadyState', function (state) { readyState = state; });
  global.window = global;
  global.self = global;
  global.top = global;
  global.parent = global;
  global.document = document;
  global.location = location;
  global.navigator = { userAgent: String(userAgent), platform: 'iPhone', language: 'zh-CN', cookieEnabled: true,
                       onLine: true, appName: 'Netscape', vendor: 'Apple Computer, Inc.' };
  global.Event = Event;
  global.CustomEvent = CustomEvent;
  global.alert = function (message) { native.alert(message === undefined ? '' : String(message)); };
  global.confirm = function (message) { return !!native.confirm(message === undefined ? '' : String(message)); };
  global.prompt = function (message, defaultText) {
    var answer = native.prompt(message === undefined ? '' : String(message),
                               defaultText === undefined ? '' : String(defaultText));
    return answer === undefined ? null : answer;
  };
  global.open = function () { return null; };
})
)JS";

// All the native functions capture one shared copy of the hooks, moved in here; `add` uses ctx
// only while the object is built. A hook left empty gives a default: confirm answers false, prompt
// returns JSON null, cookies returns an empty string, and the notifying hooks do nothing.
ScriptValue hookObject(ScriptContext& ctx, DOMHooks hooks) {
    ScriptValue native = ctx.makeObject();
    auto shared = std::make_shared<DOMHooks>(std::move(hooks));
    const auto add = [&](const char* name, NativeFunction fn) { native.setProperty(name, ctx.makeFunction(std::move(fn))); };
    add("titleChanged", [shared](ScriptCall& call) -> nlohmann::json {
        if (shared->titleChanged) shared->titleChanged(call.string(0));
        return nullptr;
    });
    add("navigate", [shared](ScriptCall& call) -> nlohmann::json {
        if (shared->navigate) shared->navigate(call.string(0));
        return nullptr;
    });
    add("alert", [shared](ScriptCall& call) -> nlohmann::json {
        if (shared->alert) shared->alert(call.string(0));
        return nullptr;
    });
    add("confirm", [shared](ScriptCall& call) -> nlohmann::json {
        return shared->confirm ? shared->confirm(call.string(0)) : false;
    });
    add("prompt", [shared](ScriptCall& call) -> nlohmann::json {
        if (!shared->prompt) return nullptr;
        auto answer = shared->prompt(call.string(0), call.string(1));
        // An empty answer, like a missing hook, returns JSON null, so the shim's prompt yields
        // null.
        return answer ? nlohmann::json(*answer) : nlohmann::json();
    });
    add("cookies", [shared](ScriptCall&) -> nlohmann::json { return shared->cookies ? shared->cookies() : ""; });
    add("setCookie", [shared](ScriptCall& call) -> nlohmann::json {
        if (shared->setCookie) shared->setCookie(call.string(0));
        return nullptr;
    });
    // The shim catches errors thrown by listeners and on-handlers and sends them here with the
    // message and stack joined, so one failing listener does not stop the rest; they reach the
    // context as uncaught script exceptions.
    add("reportError", [](ScriptCall& call) -> nlohmann::json {
        call.context().reportUncaught(fnd::Error(kScriptErrorDomain, kScriptExceptionCode, call.string(0)));
        return nullptr;
    });
    return native;
}

// `target` is spliced into the script source, so it must be a script expression naming an event
// target, while `type` is passed as an argument and can be any string. The event is made neither
// bubbling nor cancelable, so a document event does not also fire on window and preventDefault has
// no effect. An evaluation failure is dropped silently, as is the call's result.
void dispatch(ScriptContext& ctx, const char* target, const std::string& type) {
    const std::string script = std::string("(function (type) { var e = document.createEvent('Events'); "
                                           "e.initEvent(type, false, false); ") +
                               target + ".dispatchEvent(e); })";
    auto fn = ctx.evaluate(script, "harvest-dom");
    if (fn.ok()) fn.value.call({ctx.makeString(type)});
}

} // namespace

// Inside the shim, dispatchEvent runs the target's listeners, then its on<type> property, then,
// for a bubbling event that was not stopped, the global object's. Listeners are copied before the
// loop, so ones added during dispatch wait for the next event. A once listener is removed before
// it runs, and adding the same function twice keeps one entry. stopImmediatePropagation skips the
// rest, on-handler included. dispatchEvent returns false only when a cancelable event was
// prevented.
void DOMShim::install(ScriptContext& ctx, const std::string& url, const std::string& title,
                      const std::string& userAgent, DOMHooks hooks) {
    // A failed evaluation stops here, so later dispatches and setReadyState have no document or
    // setter to reach.
    auto shim = ctx.evaluate(kShim, "harvest-dom");
    if (!shim.ok()) {
        ctx.reportUncaught(*shim.error);
        return;
    }
    // The shim's location reads its pieces from the fixed URL given here with one pattern:
    // protocol, hostname, port, pathname, search and hash are groups 1 to 6. host adds ':' and the
    // port only when there is a port, and a URL the pattern does not match gives empty pieces and
    // the origin '//'. Setting href, assign, replace and reload all call the navigate hook; reload
    // passes this same URL. Setting document.title calls titleChanged only when the text changes.
    auto r = shim.value.call({ctx.globalObject(), ctx.makeString(url), ctx.makeString(title), ctx.makeString(userAgent),
                              hookObject(ctx, std::move(hooks))});
    if (!r.ok()) ctx.reportUncaught(*r.error);
}

void DOMShim::dispatchDocumentEvent(ScriptContext& ctx, const std::string& type) { dispatch(ctx, "document", type); }

// The shim sets window to the global object, so listeners added with a bare addEventListener call
// hear these events too.
void DOMShim::dispatchWindowEvent(ScriptContext& ctx, const std::string& type) { dispatch(ctx, "window", type); }

void DOMShim::setReadyState(ScriptContext& ctx, const std::string& state) {
    ScriptValue setter = ctx.global("__harvestSetReadyState");
    if (setter.isFunction()) setter.call({ctx.makeString(state)});
}

} // namespace web

// The control page: live levels and the controls of the window, over one
// WebSocket to the engine. Every change is sent at once; what the engine
// then reports is what the page shows.
"use strict";

const $ = (id) => document.getElementById(id);
let socket = null;
let controls = null;
let tx = {};
let retry = null;
const bars = [];
const busy = new Set();   // controls the user is moving: not overwritten meanwhile

function t(key, fallback) { return tx[key] || fallback; }

function send(fields) {
  if (!socket || socket.readyState !== WebSocket.OPEN) return;
  socket.send(new URLSearchParams(fields).toString());
}

function setText(id, text) { const e = $(id); if (e && e.textContent !== text) e.textContent = text; }

function fillSelect(select, items, chosen) {
  const same = select.options.length === items.length &&
    items.every((text, i) => select.options[i].textContent === text);
  if (!same) {
    select.replaceChildren(...items.map((text, i) => {
      const o = document.createElement("option");
      o.value = String(i);
      o.textContent = text;
      return o;
    }));
  }
  if (!busy.has(select.id)) select.value = String(chosen);
}

function percent(v, max) { return Math.round(v * 100 / max) + " %"; }

// Slider positions 1 (top, most gain) .. 64 (bottom); 33 is the "0" mark.
function gainText(y) { return "\u00d7" + Math.pow(16, (33 - y) / 32).toFixed(2); }

function buildSliders(c) {
  const box = $("sliders");
  if (box.children.length !== c.sliders.length) {
    box.replaceChildren(...c.sliders.map((s) => {
      const row = document.createElement("div");
      row.className = "slider";
      const label = document.createElement("label");
      label.htmlFor = "s" + s.g;
      label.id = "s" + s.g + "Label";
      const input = document.createElement("input");
      input.type = "range"; input.min = "0"; input.max = "63"; input.id = "s" + s.g;
      const out = document.createElement("output");
      out.id = "s" + s.g + "Value";
      watch(input, () => send({ c: "slider", g: s.g, v: input.value }));
      row.append(label, input, out);
      return row;
    }));
  }
  for (const s of c.sliders) {
    setText("s" + s.g + "Label", s.n);
    setText("s" + s.g + "Value", s.v);
    if (!busy.has("s" + s.g)) $("s" + s.g).value = s.p;
  }
}

function buildChannels(c) {
  const box = $("channels");
  if (box.children.length !== 18) {
    const rows = [];
    for (let k = 0; k < 18; ++k) {
      const row = document.createElement("div");
      row.className = "channel";
      const label = document.createElement("label");
      label.htmlFor = "ch" + k;
      const swatch = document.createElement("span");
      swatch.className = "swatch";
      swatch.style.background = c.colours[k];
      const name = document.createElement("span");
      name.id = "ch" + k + "Label";
      label.append(swatch, name);
      const input = document.createElement("input");
      input.type = "range"; input.min = "1"; input.max = "64"; input.id = "ch" + k;
      const out = document.createElement("output");
      out.id = "ch" + k + "Value";
      watch(input, () => send({ c: "channel", g: k, v: 65 - Number(input.value) }));
      row.append(label, input, out);
      rows.push(row);
    }
    box.replaceChildren(...rows);
  }
  c.channels.forEach((y, k) => {
    const word = c.names.channel;
    setText("ch" + k + "Label", word.includes("%1") ? word.replace("%1", k + 1) : (k + 1) + " " + word);
    setText("ch" + k + "Value", gainText(y));
    if (!busy.has("ch" + k)) $("ch" + k).value = 65 - y;
  });
}

function buildUsb(c) {
  const box = $("usb");
  if (box.children.length !== c.usb.length) {
    box.replaceChildren(...c.usb.map((u, s) => {
      const row = document.createElement("div");
      row.className = "check";
      const input = document.createElement("input");
      input.type = "checkbox"; input.id = "usb" + s;
      input.addEventListener("change", () => send({ c: "usb", g: s, v: input.checked ? 1 : 0 }));
      const label = document.createElement("label");
      label.htmlFor = input.id; label.id = "usb" + s + "Label";
      row.append(input, label);
      return row;
    }));
  }
  c.usb.forEach((u, s) => {
    $("usb" + s).checked = u.e === 1;
    setText("usb" + s + "Label", t("slot", "Slot") + " " + (s + 1) + ": " + (u.n || t("none", "none")));
  });
}

// One switch per network output; rebuilt when the set of outputs changes.
function buildOutputs(c) {
  const outputs = c.outputs || [];
  $("outputsBox").hidden = outputs.length === 0;
  const box = $("outputs");
  const shape = outputs.map((o) => o.g).join(",");
  if (box.dataset.shape !== shape) {
    box.dataset.shape = shape;
    box.replaceChildren(...outputs.map((o) => {
      const row = document.createElement("div");
      row.className = "check";
      const input = document.createElement("input");
      input.type = "checkbox"; input.id = "output" + o.g;
      input.addEventListener("change", () => send({ c: "output", g: o.g, v: input.checked ? 1 : 0 }));
      const label = document.createElement("label");
      label.htmlFor = input.id; label.id = "output" + o.g + "Label";
      row.append(input, label);
      return row;
    }));
  }
  for (const o of outputs) {
    $("output" + o.g).checked = o.e === 1;
    setText("output" + o.g + "Label", o.n);
  }
}

function statusRow(term, value, good) {
  const dt = document.createElement("dt");
  dt.textContent = term;
  const dd = document.createElement("dd");
  dd.textContent = value;
  if (good !== undefined) dd.className = good ? "good" : "bad";
  return [dt, dd];
}

function showStatus(c) {
  const rows = [];
  rows.push(...statusRow(t("capture", "Sound input"),
    (c.source || t("default_source", "Default source")) + ": " +
    (c.capture ? t("capturing", "listening") : t("no_input", "No sound input")), c.capture === 1));
  rows.push(...statusRow(t("serial", "Serial port"),
    c.serial.port + ": " + (c.serial.open ? t("open", "open") : t("closed", "not open")) +
    (c.serial.enabled ? "" : " (" + t("send_frames", "Send frames") + ": \u2013)"),
    c.serial.enabled ? c.serial.open === 1 : undefined));
  c.usb.forEach((u, s) => {
    if (u.n) rows.push(...statusRow(t("slot", "Slot") + " " + (s + 1), u.n, true));
  });
  if (!c.usb.some((u) => u.n)) rows.push(...statusRow(t("usb", "USB light devices"), t("none", "none")));
  // An output switched off is neither good nor bad news.
  for (const o of c.outputs || []) rows.push(...statusRow(o.n, o.s, o.e === 0 ? undefined : o.ok));
  if (c.remote) rows.push(...statusRow(t("remote", "Remote control"), "\u2713", true));
  $("status").replaceChildren(...rows);
}

function showControls(c) {
  controls = c;
  tx = c.tx;
  document.documentElement.lang = { "English": "en", "Русский": "ru", "Українська": "uk", "Беларуская": "be" }[c.language] || "en";
  const words = {
    title: "title", liveTitle: "live", paramTitle: "parameters", channelTitle: "channels",
    connectionTitle: "connection", statusTitle: "status", messagesTitle: "messages", modeLabel: "mode",
    effectLabel: "effect", previousText: "previous", nextText: "next", sourceLabel: "source",
    portLabel: "serial", serialOnLabel: "send_frames", usbTitle: "usb", outputsTitle: "outputs", languageLabel: "language",
    sourceApply: "apply", portApply: "apply", passwordLabel: "password", loginButton: "log_in",
  };
  for (const [id, key] of Object.entries(words)) setText(id, t(key, $(id).textContent));
  setText("brightnessLabel", c.names.brightness);
  setText("speedLabel", c.names.speed);
  setText("allOff", c.names.allOff);
  setText("battery", c.names.battery);
  setText("resetChannels", c.names.reset);
  document.title = t("title", "Lumivexor");

  if (!busy.has("brightness")) $("brightness").value = c.brightness;
  setText("brightnessValue", percent(c.brightness, 64) + " \u00b7 " + c.brightness);
  if (!busy.has("speed")) $("speed").value = c.speed;
  setText("speedValue", percent(c.speed - 1, 24) + " \u00b7 " + c.speed);
  $("allOff").setAttribute("aria-pressed", c.allOff ? "true" : "false");
  fillSelect($("mode"), c.modes, c.mode);
  fillSelect($("effect"), c.effects, c.effect);
  fillSelect($("language"), c.languages, Math.max(0, c.languages.indexOf(c.language)));
  buildSliders(c);
  buildChannels(c);
  buildUsb(c);
  buildOutputs(c);
  $("sourceRow").hidden = !c.canSource;
  if (!busy.has("source") && document.activeElement !== $("source")) $("source").value = c.source;
  if (document.activeElement !== $("port")) $("port").value = c.serial.port;
  $("serialOn").checked = c.serial.enabled === 1;
  if (bars.length === 0) {
    for (let k = 0; k < 18; ++k) {
      const b = document.createElement("div");
      b.className = "bar";
      b.style.background = c.colours[k];
      bars.push(b);
    }
    $("bars").replaceChildren(...bars);
  }
  showStatus(c);
}

function showLive(m) {
  m.l.forEach((v, k) => { if (bars[k]) bars[k].style.transform = "scaleY(" + Math.min(v, 254) / 254 + ")"; });
  const state = $("state");
  const key = m.s;
  state.className = "badge " + key;
  setText("state", t(key, key));
  if (controls) setText("modeName", controls.modes[m.m] || "");
  setText("effectName", m.s === "effects" ? m.e : "");
}

// The sources the sound server has, monitors included ("monitor" is the
// monitor of the default output).
function showSources(list) {
  const items = [{ n: "monitor", d: "" }].concat(list);
  $("sourceList").replaceChildren(...items.map((s) => {
    const o = document.createElement("option");
    o.value = s.n;
    if (s.d) o.label = s.d;
    return o;
  }));
}

function showNotice(text) {
  const li = document.createElement("li");
  li.textContent = text;
  const list = $("messages");
  list.prepend(li);
  while (list.children.length > 30) list.lastChild.remove();
}

function connect() {
  clearTimeout(retry);
  const url = (location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/ws";
  socket = new WebSocket(url, "lumivexor");
  socket.onmessage = (e) => {
    let m;
    try { m = JSON.parse(e.data); } catch { return; }
    if (m.t === "controls") showControls(m);
    else if (m.t === "live") showLive(m);
    else if (m.t === "notice") showNotice(m.text);
    else if (m.t === "sources") showSources(m.list);
  };
  socket.onopen = () => { $("login").hidden = true; $("main").hidden = false; };
  socket.onclose = () => {
    socket = null;
    const state = $("state");
    state.className = "badge lost";
    setText("state", t("lost", "Connection lost: trying again"));
    retry = setTimeout(start, 2000);
  };
}

// A control the user moves: its value is sent as it changes, and the
// engine's reports do not move it back meanwhile.
function watch(input, sendIt) {
  input.addEventListener("input", () => { busy.add(input.id); sendIt(); });
  input.addEventListener("change", () => { sendIt(); setTimeout(() => busy.delete(input.id), 400); });
  input.addEventListener("blur", () => busy.delete(input.id));
}

async function start() {
  let session;
  try {
    const r = await fetch("/session", { cache: "no-store" });
    session = await r.json();
  } catch {
    retry = setTimeout(start, 2000);
    return;
  }
  tx = Object.assign({}, tx, session.tx || {});
  if (session.auth) {
    connect();
    return;
  }
  setText("passwordLabel", t("password", "Password"));
  setText("loginButton", t("log_in", "Log in"));
  $("main").hidden = true;
  $("login").hidden = false;
  $("password").focus();
}

async function login(e) {
  e.preventDefault();
  const body = new URLSearchParams({ password: $("password").value });
  let r, answer = {};
  try {
    r = await fetch("/login", { method: "POST", body, cache: "no-store" });
    answer = await r.json();
  } catch {
    setText("loginError", t("lost", "Connection lost: trying again"));
    return;
  }
  if (r.ok && answer.ok) {
    $("password").value = "";
    setText("loginError", "");
    connect();
    return;
  }
  if (r.status === 429) setText("loginError", t("wait", "Too many tries: wait %s s and try again").replace("%s", answer.wait));
  else setText("loginError", t("wrong", "Wrong password"));
}

function wire() {
  $("login").addEventListener("submit", login);
  watch($("brightness"), () => send({ c: "brightness", v: $("brightness").value }));
  watch($("speed"), () => send({ c: "speed", v: $("speed").value }));
  $("previous").addEventListener("click", () => send({ c: "step", v: -1 }));
  $("next").addEventListener("click", () => send({ c: "step", v: 1 }));
  $("allOff").addEventListener("click", () => send({ c: "alloff", v: controls && controls.allOff ? 0 : 1 }));
  $("battery").addEventListener("click", () => {
    send({ c: "battery", v: 1 });
    setTimeout(() => send({ c: "battery", v: 0 }), 1000);
  });
  $("mode").addEventListener("change", () => send({ c: "mode", v: $("mode").value }));
  $("effect").addEventListener("change", () => send({ c: "effect", v: $("effect").value }));
  $("language").addEventListener("change", () => {
    const name = controls && controls.languages[Number($("language").value)];
    if (name) send({ c: "language", t: name });
  });
  $("resetChannels").addEventListener("click", () => send({ c: "resetchannels" }));
  $("sourceApply").addEventListener("click", () => send({ c: "source", t: $("source").value.trim() }));
  $("portApply").addEventListener("click", () =>
    send({ c: "serial", t: $("port").value.trim(), v: $("serialOn").checked ? 1 : 0 }));
  $("serialOn").addEventListener("change", () =>
    send({ c: "serial", t: "", v: $("serialOn").checked ? 1 : 0 }));
  start();
}

wire();

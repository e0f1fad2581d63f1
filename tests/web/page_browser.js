// The control page in Debian's chromium (headless, driven by puppeteer-core),
// run by web_browser_test against a running engine:
//   node page_browser.js local URL SHOTS_DIR   live bars, brightness, mode, screenshots
//   node page_browser.js lan URL PASSWORD      log-in, wrong and right password
//   node page_browser.js foreign URL -         another site's sockets beside the owner's page
//   node page_browser.js twoports URL URL2|PASSWORD   two engines' log-ins in one browser
// Prints one line per step and ends with code 0 when every check held.
"use strict";

const path = require("path");
const modules = process.env.LV_WEB_TEST_MODULES;
const puppeteer = require(path.join(modules, "puppeteer-core"));

const [mode, url, extra] = process.argv.slice(2);
const fail = (why) => { console.log("FAIL " + why); process.exitCode = 1; throw new Error(why); };
const say = (what) => console.log(what);

// Waits for check() to give a true value, polling; fails after `ms`.
async function until(what, check, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) fail("timed out waiting for " + what);
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function open(browser, errors) {
  const page = await browser.newPage();
  page.on("console", (m) => { if (m.type() === "error") errors.push("console: " + m.text()); });
  page.on("pageerror", (e) => errors.push("page: " + e.message));
  page.on("requestfailed", (r) => errors.push("request: " + r.url() + " " + (r.failure() || {}).errorText));
  return page;
}

const barLevels = (page) => page.$$eval(".bar", (bars) => bars.map((b) => {
  const m = /scaleY\(([^)]*)\)/.exec(b.style.transform);
  return m ? Math.round(Number(m[1]) * 254) : -1;
}));

// Distinct level sets the bars show over `ms`.
async function barSets(page, ms) {
  const seen = new Set();
  const end = Date.now() + ms;
  while (Date.now() < end) {
    seen.add((await barLevels(page)).join(","));
    await new Promise((r) => setTimeout(r, 50));
  }
  return seen;
}

async function local(browser) {
  const errors = [];
  const page = await open(browser, errors);
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(url, { waitUntil: "load" });
  await until("the live bars", async () => (await barLevels(page)).length === 18);
  await until("the mode list", () => page.$eval("#mode", (s) => s.options.length === 30));

  // The bars move with the music.
  await until("bars moving with the music", async () => (await barSets(page, 1500)).size >= 8);
  say("bars move");

  // Brightness to 0 with the keyboard: the lights go dark; back to full.
  await page.focus("#brightness");
  await page.keyboard.press("Home");
  await until("dark bars after brightness 0", async () => {
    const sets = await barSets(page, 600);
    return sets.size === 1 && [...sets][0].split(",").every((v) => v === "0");
  });
  const dark = await page.$eval("#brightnessValue", (o) => o.textContent);
  if (!dark.startsWith("0 %")) fail("brightness shows " + dark);
  say("brightness 0: dark at " + Date.now());
  await new Promise((r) => setTimeout(r, 2500));   // a good run of dark frames
  await page.keyboard.press("End");
  await until("bars back after full brightness", async () => (await barSets(page, 1000)).size >= 5);
  say("brightness 100: lit at " + Date.now());

  // A mode chosen from the list: the engine reports it back.
  await page.select("#mode", "5");
  const name = await page.$eval("#mode", (s) => s.options[5].textContent);
  await until("mode 5 in use", () => page.$eval("#modeName", (e, n) => e.textContent === n, name));
  say("mode 5: " + name);

  // The sound server's sources are offered; another one is taken and the
  // bars follow the music through it.
  await until("the source list", () =>
    page.$$eval("#sourceList option", (os, want) => os.some((o) => o.value === want), "lvsink.monitor"));
  await page.$eval("#source", (i) => { i.value = ""; });
  await page.type("#source", "lvsink.monitor");
  await page.click("#sourceApply");
  await until("the new source in use", () =>
    page.$eval("#status", (s) => s.textContent.includes("lvsink.monitor: ")));
  await until("bars moving from the new source", async () => (await barSets(page, 1500)).size >= 8);
  say("source lvsink.monitor");

  // The whole page can be used from the keyboard: Tab reaches the controls.
  const reached = new Set();
  await page.click("h1");   // the walk starts at the top
  for (let i = 0; i < 12; ++i) {
    await page.keyboard.press("Tab");
    reached.add(await page.evaluate(() => document.activeElement && document.activeElement.id));
  }
  for (const id of ["brightness", "speed", "previous", "next", "allOff"])
    if (!reached.has(id)) fail("Tab does not reach #" + id + " (reached " + [...reached].join(" ") + ")");
  say("keyboard reaches the controls");

  await page.screenshot({ path: path.join(extra, "web-page-desktop.png") });
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await new Promise((r) => setTimeout(r, 500));
  await page.screenshot({ path: path.join(extra, "web-page-phone.png") });
  say("screenshots in " + extra);

  if (errors.length) fail("errors in the page: " + errors.join("; "));
}

async function lan(browser) {
  const errors = [];
  const page = await open(browser, errors);
  await page.goto(url, { waitUntil: "load" });
  await until("the log-in form", () => page.$eval("#login", (f) => !f.hidden));
  if (!(await page.$eval("#main", (m) => m.hidden))) fail("controls shown before log-in");
  await page.type("#password", "not the password");
  await page.keyboard.press("Enter");
  await until("the wrong password refused", () =>
    page.$eval("#loginError", (e) => e.textContent.length > 0 && e.textContent));
  if (!(await page.$eval("#main", (m) => m.hidden))) fail("controls shown after a wrong password");
  say("wrong password refused: " + (await page.$eval("#loginError", (e) => e.textContent)));

  // The right password lets in once the slow-down after the wrong one has
  // passed (a try before that is told to wait).
  await until("the page after log-in", async () => {
    await page.$eval("#password", (p) => { p.value = ""; });
    await page.type("#password", extra);
    await page.keyboard.press("Enter");
    await new Promise((r) => setTimeout(r, 700));
    return (await page.$eval("#main", (m) => !m.hidden)) && (await barLevels(page)).length === 18;
  });
  const cookies = await page.cookies();
  const session = cookies.find((c) => c.name === "lv_session_" + new URL(url).port);
  if (!session || !session.httpOnly || session.sameSite !== "Strict") fail("session cookie " + JSON.stringify(session));
  say("right password lets in; cookie HttpOnly, SameSite=Strict");
  // Console errors of a refused log-in (403, or 429 while the slow-down
  // lasts) are the browser's own report of the answer.
  const other = errors.filter((e) => !/status of (403|429)/.test(e));
  if (other.length) fail("errors in the page: " + other.join("; "));
}

// Another site open in the same browser opens sockets to the page's
// server (asking for every sub-protocol, the server's internal one too)
// and keeps them: none may open, and the owner's page works meanwhile.
async function foreign(browser) {
  const http = require("http");
  const target = new URL(url);
  const script = `
    window.opened = 0; window.settled = 0; window.kept = [];
    for (let i = 0; i < 90; ++i) {
      const ws = new WebSocket("ws://${target.host}/ws", i % 3 === 2 ? "lumivexor" : "lumivexor-timer");
      ws.onopen = () => { ++window.opened; ++window.settled; };
      ws.onerror = () => { ++window.settled; };
      window.kept.push(ws);
    }
    for (let i = 0; i < 20; ++i) fetch("http://${target.host}/session", { mode: "no-cors" }).catch(() => {});`;
  const server = http.createServer((req, res) => {
    res.setHeader("content-type", "text/html");
    res.end("<!DOCTYPE html><title>elsewhere</title><script>" + script + "</script>");
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  try {
    const other = await browser.newPage();
    await other.goto("http://127.0.0.1:" + server.address().port + "/", { waitUntil: "load" });
    await until("the other site's sockets settled", () => other.evaluate(() => window.settled >= 90), 60000);
    const opened = await other.evaluate(() => window.opened);
    say("other site's sockets opened: " + opened + " of 90");
    if (opened !== 0) fail(opened + " sockets of another site were let in");

    const errors = [];
    const page = await open(browser, errors);
    await page.goto(url, { waitUntil: "load" });
    await until("the live bars", async () => (await barLevels(page)).length === 18);
    await until("bars moving with the music", async () => (await barSets(page, 1500)).size >= 8);
    await page.select("#mode", "3");
    const name = await page.$eval("#mode", (sel) => sel.options[3].textContent);
    await until("mode 3 in use", () => page.$eval("#modeName", (e, n) => e.textContent === n, name));
    say("the owner's page works beside the other site");
    if (errors.length) fail("errors in the page: " + errors.join("; "));
  } finally {
    server.close();
  }
}

// Two engines on one host, one log-in each in the same browser: each keeps
// its own (the cookie is named after the port), a reload needs no log-in.
async function twoPorts(browser) {
  const [second, password] = extra.split("|");
  const errors = [];
  const logIn = async (address) => {
    const page = await open(browser, errors);
    await page.goto(address, { waitUntil: "load" });
    await until("the log-in form of " + address, () => page.$eval("#login", (f) => !f.hidden));
    await until("the page of " + address + " after log-in", async () => {
      await page.$eval("#password", (p) => { p.value = ""; });
      await page.type("#password", password);
      await page.keyboard.press("Enter");
      await new Promise((r) => setTimeout(r, 700));
      return page.$eval("#main", (m) => !m.hidden);
    });
    return page;
  };
  const first = await logIn(url);
  await logIn(second);
  await first.reload({ waitUntil: "load" });
  await until("the first page again without a log-in", async () =>
    (await first.$eval("#main", (m) => !m.hidden)) && (await barLevels(first)).length === 18);
  const names = (await first.cookies(url, second)).map((c) => c.name).sort();
  say("cookies: " + names.join(" "));
  if (names.length !== 2) fail("expected a cookie per port, got " + names.join(" "));
  const other = errors.filter((e) => !/status of (403|429)/.test(e));
  if (other.length) fail("errors in the page: " + other.join("; "));
}

(async () => {
  const browser = await puppeteer.launch({
    executablePath: process.env.LV_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-dev-shm-usage"],
  });
  try {
    if (mode === "local") await local(browser);
    else if (mode === "lan") await lan(browser);
    else if (mode === "foreign") await foreign(browser);
    else if (mode === "twoports") await twoPorts(browser);
    else fail("unknown mode " + mode);
    say("OK");
  } catch (e) {
    if (!process.exitCode) { console.log("FAIL " + e.message); process.exitCode = 1; }
  } finally {
    await browser.close();
  }
})();

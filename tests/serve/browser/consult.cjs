// A real browser through the page of `wyndrell serve`: Debian's chromium,
// headless, driven by puppeteer-core, takes a whole consultation of
// samples/identify.kb with the keyboard alone, opens Why? and How?, checks
// the goal report, and saves a screenshot for the guide. Any console error
// (a script or a style the Content-Security-Policy refused, say) fails it.
//
//   node consult.cjs PROGRAM SOURCE_DIR SCREENSHOT
"use strict";

const { spawn } = require("child_process");
const path = require("path");
const puppeteer = require("puppeteer-core");

const [program, source, screenshot] = process.argv.slice(2);

function fail(message) {
  console.error("browser test: " + message);
  process.exit(1);
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn(program, ["serve", path.join(source, "samples", "identify.kb"), "--listen", "127.0.0.1:0"],
      { stdio: ["ignore", "ignore", "pipe"] });
    let text = "";
    server.stderr.on("data", (chunk) => {
      text += chunk;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (m) resolve({ server, url: "http://127.0.0.1:" + m[1] + "/" });
    });
    server.on("exit", (code) => reject(new Error("the server ended with " + code + ": " + text)));
  });
}

// Presses Tab until the element that matches has the focus.
async function tabTo(page, selector, text) {
  for (let i = 0; i < 40; ++i) {
    const here = await page.evaluate((sel, t) => {
      const e = document.activeElement;
      return Boolean(e && e.matches(sel) && (!t || e.textContent.trim() === t));
    }, selector, text || "");
    if (here) return;
    await page.keyboard.press("Tab");
  }
  fail("Tab never reached " + selector + (text ? " " + text : ""));
}

async function visibleText(page, selector) {
  await page.waitForFunction((sel) => {
    const e = document.querySelector(sel);
    return e && !e.hidden && e.textContent.trim().length > 0;
  }, { timeout: 10000 }, selector);
  return page.$eval(selector, (e) => e.textContent);
}

async function main() {
  const { server, url } = await startServer();
  const browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run"],
  });
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.setViewport({ width: 800, height: 900 });
    await page.goto(url, { waitUntil: "networkidle0" });

    await tabTo(page, "#start-button");
    await page.keyboard.press("Enter");
    const answers = { "What covers its body?": ["hair", "feathers"], "Can it fly?": ["no", "no"], "What does it eat?": ["grass"] };
    const asked = {};
    let whyShown = false;
    for (let step = 0; step < 10; ++step) {
      await page.waitForFunction(() => !document.querySelector("#question").hidden || !document.querySelector("#report").hidden,
        { timeout: 10000 });
      if (await page.$eval("#question", (e) => e.hidden)) break;
      const text = (await visibleText(page, "#question-text")).trim();
      if (!whyShown) {
        await tabTo(page, "#why-button");
        await page.keyboard.press("Enter");
        const why = await visibleText(page, "#why");
        if (!why.includes("Seeking the value of")) fail("Why? shows: " + why);
        const expanded = await page.$eval("#why-button", (e) => e.getAttribute("aria-expanded"));
        if (expanded !== "true") fail("Why? is not marked expanded");
        whyShown = true;
      }
      const n = asked[text] || 0;
      asked[text] = n + 1;
      if (!answers[text]) fail("an unexpected question: " + text);
      const value = answers[text][n];
      await tabTo(page, "#choice-buttons button", value);
      await page.keyboard.press("Enter");
      const typed = await page.$eval("#value", (e) => e.value);
      if (typed !== value) fail("the picked choice " + value + " did not fill the answer: " + typed);
      await tabTo(page, "#answer-button");
      const before = await page.$eval("#question-text", (e) => e.textContent);
      await page.keyboard.press("Enter");
      await page.waitForFunction((b) => document.querySelector("#question").hidden ||
        document.querySelector("#question-text").textContent !== b ||
        document.querySelector("#choice-buttons button[aria-checked='true']") === null, { timeout: 10000 }, before);
    }
    const report = await visibleText(page, "#goals");
    if (!report.includes("specimen B identity") || !report.includes("ostrich")) fail("the goal report reads: " + report);
    const conclusions = await visibleText(page, "#conclusions");
    if (!conclusions.includes("zebra")) fail("the conclusions read: " + conclusions);

    // How? on specimen B's identity: its summary is reached with Tab and opened with Enter.
    const summaries = await page.$$eval("#goals summary", (all) => all.map((s) => s.textContent));
    const target = summaries.find((s) => s.startsWith("ostrich"));
    if (!target) fail("no value of the report can be explained: " + summaries.join(" | "));
    await tabTo(page, "#goals summary", target);
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => [...document.querySelectorAll("#goals details[open] .explanation li")].length > 0,
      { timeout: 10000 });
    const how = await page.$eval("#goals details[open] .explanation", (e) => e.textContent);
    if (!how.includes("How specimen B identity got its values")) fail("How? shows: " + how.slice(0, 200));
    await page.screenshot({ path: screenshot, fullPage: true });

    // An expired session says so.
    const id = /#session=([0-9a-f]{32})/.exec(page.url());
    if (!id) fail("the address holds no session: " + page.url());
    await page.evaluate((sid) => fetch("/api/sessions/" + sid, { method: "DELETE" }), id[1]);
    await tabTo(page, "#why-not-form button");
    await page.keyboard.press("Enter");
    const expired = await visibleText(page, "#alert");
    if (!expired.includes("ended or expired")) fail("an ended session reads: " + expired);
    const interesting = errors.filter((e) => !e.includes("404"));
    if (interesting.length) fail("the page reported errors: " + interesting.join(" | "));
  } finally {
    await browser.close();
    server.kill("SIGTERM");
  }
  console.log("browser test: a whole consultation through the page, Why?, How? and the report");
}

main().catch((e) => fail(e.stack || String(e)));
